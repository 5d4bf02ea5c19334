// Answers for the CAD runtime's prompts and dialogs in which one kind of line is no answer: where
// the script reaches a `marker` line, `action` runs (a choice made elsewhere meanwhile, say).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <arxpersonality.h>

inline arxp::LineReader ReaderOfLinesWith(std::vector<std::string> lines, std::string marker,
                                          std::function<void()> action) {
  auto queue = std::make_shared<std::vector<std::string>>(std::move(lines));
  auto next = std::make_shared<size_t>(0);
  return [queue, next, marker = std::move(marker), action = std::move(action)](std::string& line) {
    while (*next < queue->size()) {
      line = (*queue)[(*next)++];
      if (line != marker) return true;
      action();
    }
    return false;
  };
}
