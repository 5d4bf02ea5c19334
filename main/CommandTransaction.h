// Guard of one command run: a transaction on the current drawing, committed or aborted when the
// guard ends.
#pragma once

class CommandTransaction {
 public:
  explicit CommandTransaction(bool startNow);
  ~CommandTransaction();
  CommandTransaction(const CommandTransaction&) = delete;
  CommandTransaction& operator=(const CommandTransaction&) = delete;

  void Start();
  void SetAbortOnEnd(bool abort) { abortOnEnd = abort; }
  void End();

 private:
  bool active;
  bool abortOnEnd;
};
