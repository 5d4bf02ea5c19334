// The command line: where text goes (terminal, transcript) and where answers come from
// (queued text, then the script, then the terminal). Answers are echoed after their prompts so
// that the transcript reads as the terminal shows the session.
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "arxruntime.h"
#include "win32personality.h"

namespace {

struct QueuedLine {
  std::u16string text;
  bool echo;
};

struct CommandLine {
  std::recursive_mutex mutex;
  arxp::OutputSink sink;
  arxp::LineReader script;
  arxp::LineReader terminal;
  bool terminalEcho = false;
  std::function<void(const std::string&)> mirror;
  // A line read from the script ahead of its prompt, to know whether the script has more.
  bool haveScriptAhead = false;
  std::string scriptAhead;
  std::function<arxi::ScriptLine(std::string&)> scriptActions;
  std::deque<QueuedLine> queue;  // queued text and the rest of a line after a space
  bool terminalAtLineStart = true;
  bool transcriptAtLineStart = true;
};

CommandLine& State() {
  static CommandLine* state = new CommandLine;
  return *state;
}

// Everything goes out with its control characters shown as text: what is printed comes from
// modules, drawings and answers, and none of it may steer the terminal.
void Emit(CommandLine& s, const std::string& text, unsigned destinations) {
  if (text.empty() || destinations == 0) return;
  const std::string utf8 = win32p::ShowControlCharacters(text);
  if (s.sink) {
    s.sink(utf8, destinations);
  } else if (destinations & arxp::kTerminal) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
  }
  if (s.mirror && (destinations & arxp::kTranscript)) s.mirror(utf8);
  bool atStart = utf8.back() == '\n';
  if (destinations & arxp::kTerminal) s.terminalAtLineStart = atStart;
  if (destinations & arxp::kTranscript) s.transcriptAtLineStart = atStart;
}

void StripLineEnd(std::u16string& line) {
  while (!line.empty() && (line.back() == u'\r' || line.back() == u'\n')) line.pop_back();
}

// The script's next line, the one read ahead first.
bool TakeScriptLine(CommandLine& s, std::string& line) {
  if (s.haveScriptAhead) {
    line = std::move(s.scriptAhead);
    s.haveScriptAhead = false;
    return true;
  }
  if (!s.script) return false;
  if (s.script(line)) return true;
  s.script = nullptr;
  return false;
}

// Splits queued text into answers, one per line break.
void QueueLines(CommandLine& s, const std::u16string& text, bool echo) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find_first_of(u"\r\n", begin);
    if (end == std::u16string::npos) {
      s.queue.push_back({text.substr(begin), echo});
      break;
    }
    s.queue.push_back({text.substr(begin, end - begin), echo});
    begin = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
}

// With spaceEnds, what follows the first space is the next answer.
void SplitAtSpace(CommandLine& s, std::u16string& answer, bool echo) {
  size_t space = answer.find(u' ');
  if (space == std::u16string::npos) return;
  size_t rest = answer.find_first_not_of(u' ', space);
  if (rest != std::u16string::npos) s.queue.push_front({answer.substr(rest), echo});
  answer.erase(space);
}

}  // namespace

namespace arxi {

void Output(const std::u16string& text, unsigned destinations) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Emit(s, ToUtf8(text), destinations);
}

void EnsureLineStart() {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  unsigned d = (s.terminalAtLineStart ? 0u : arxp::kTerminal) |
               (s.transcriptAtLineStart ? 0u : arxp::kTranscript);
  Emit(s, "\n", d);
}

void QueueInput(const std::u16string& text, bool echo) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  QueueLines(s, text, echo);
}

bool IsCancelAnswer(const std::u16string& answer) {
  size_t begin = answer.find_first_not_of(u" \t");
  if (begin == std::u16string::npos) return false;
  const size_t end = answer.find_last_not_of(u" \t");
  const std::u16string upper = Upper(answer.substr(begin, end - begin + 1));
  return upper == u"*CANCEL*" || upper == u"\x1B";
}

bool ReadAnswer(const std::u16string* prompt, std::u16string& answer, bool spaceEnds) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  answer.clear();
  const std::string promptText = prompt ? ToUtf8(*prompt) : std::string();

  // Queued text and the script are at hand without waiting, so their answers are shown with
  // their prompts as one piece; an answer queued without echo stays off the terminal.
  bool have = false;
  bool echo = true;
  if (!s.queue.empty()) {
    answer = s.queue.front().text;
    echo = s.queue.front().echo;
    s.queue.pop_front();
    have = true;
  } else {
    // Lines that act on the drawing window are carried out when their turn comes, not when
    // they were read ahead; one may give the answer (a click), or end the script (closing).
    std::string line;
    while (!have && TakeScriptLine(s, line)) {
      const ScriptLine kind = s.scriptActions ? s.scriptActions(line) : ScriptLine::kAnswer;
      if (kind == ScriptLine::kEnd) {
        s.script = nullptr;
        s.haveScriptAhead = false;
        break;
      }
      if (kind == ScriptLine::kAnswer) {
        answer = FromUtf8(line);
        have = true;
      }
    }
  }
  if (have) {
    StripLineEnd(answer);
    if (spaceEnds) SplitAtSpace(s, answer, echo);
    unsigned d = echo ? arxp::kEverywhere : arxp::kTranscript;
    Emit(s, promptText, d);
    Emit(s, ToUtf8(answer) + "\n", d);
    if (!echo && !prompt) Emit(s, "\n", arxp::kTerminal);
    return true;
  }

  Emit(s, promptText, arxp::kEverywhere);
  if (s.terminal) {
    std::string line;
    if (s.terminal(line)) {
      answer = FromUtf8(line);
      StripLineEnd(answer);
      // The person's line break already ended the line on the terminal.
      s.terminalAtLineStart = true;
      if (spaceEnds) SplitAtSpace(s, answer, true);
      Emit(s, ToUtf8(answer) + "\n", s.terminalEcho ? arxp::kEverywhere : arxp::kTranscript);
      return true;
    }
    s.terminal = nullptr;
  }
  // The end of the input closes the prompt's line.
  if (prompt) Emit(s, "\n", arxp::kEverywhere);
  return false;
}

bool InputIsScripted() {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!s.queue.empty() || s.haveScriptAhead) return true;
  // Whether the script has another line is known only by reading it.
  if (s.script) {
    if (s.script(s.scriptAhead))
      s.haveScriptAhead = true;
    else
      s.script = nullptr;
  }
  // Piped input is not a person either.
  return s.haveScriptAhead || (s.terminal && s.terminalEcho);
}

void SetCommandLineMirror(std::function<void(const std::string&)> mirror) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.mirror = std::move(mirror);
}

void SetScriptActions(std::function<ScriptLine(std::string& line)> actions) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.scriptActions = std::move(actions);
}

void ResetCommandLine() {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.sink = nullptr;
  s.script = nullptr;
  s.terminal = nullptr;
  s.terminalEcho = false;
  s.mirror = nullptr;
  s.haveScriptAhead = false;
  s.scriptActions = nullptr;
  s.queue.clear();
  s.terminalAtLineStart = true;
  s.transcriptAtLineStart = true;
}

}  // namespace arxi

namespace arxp {

void SetOutputSink(OutputSink sink) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.sink = std::move(sink);
}

void SetScript(LineReader reader) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.haveScriptAhead = false;
  s.script = std::move(reader);
}

void SetTerminal(LineReader reader, bool echoAnswers) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  s.terminal = std::move(reader);
  s.terminalEcho = echoAnswers;
}

LineReader ReaderOfLines(std::vector<std::string> lines) {
  auto remaining = std::make_shared<std::deque<std::string>>(lines.begin(), lines.end());
  return [remaining](std::string& line) {
    if (remaining->empty()) return false;
    line = std::move(remaining->front());
    remaining->pop_front();
    return true;
  };
}

void Print(const std::string& utf8) {
  CommandLine& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  Emit(s, utf8, kEverywhere);
}

bool ReadAnswer(std::string& utf8, bool spaceEnds) {
  std::u16string answer;
  bool ok = arxi::ReadAnswer(nullptr, answer, spaceEnds);
  utf8 = arxi::ToUtf8(answer);
  return ok;
}

}  // namespace arxp
