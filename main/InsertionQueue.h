// The host's insertion command once per vessel of a choice: the first queued at once, each next
// one when the one before has ended, so that each asks the designer for its own point.
#pragma once

#include <string>

namespace InsertionQueue {

// Queues `command` (the insertion command with its answers) and, for `count` above 1, the same
// text again after each insertion has ended. Once the last has ended, the sizing report at
// `reportUrl` (empty: none) is downloaded into `reportPath`; a failure there only warns. True
// when the first is queued.
bool Start(const char* command, int count, const std::string& reportUrl, const std::string& reportPath);

// Forgets the insertions not yet queued; at the module's unload, so no reactor outlives it.
void Stop();

}  // namespace InsertionQueue
