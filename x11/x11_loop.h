#pragma once

// The order in which the saver's loop on the X server flushes, reads, waits and ticks,
// apart from the server, so that it can be checked with a stand-in.
class LoopSteps {
 public:
  // Input: the server sent something. Timeout: it did not (the timer, or the clock was set).
  enum class Wake { Input, Termination, Timeout, Failed };

  virtual bool Closed() const = 0;
  virtual bool Broken() = 0;            // the connection to the server failed
  virtual void DispatchIncoming() = 0;  // reads what the server sent, handles every event
  virtual bool DispatchQueued() = 0;    // handles events already read; true when there were any
  virtual void Flush() = 0;
  virtual int TimeoutMs() = 0;  // until the next tick; -1 without a timer
  virtual Wake Wait(int timeoutMs) = 0;
  virtual void Terminate() = 0;  // a termination request came
  virtual void TickIfDue() = 0;

 protected:
  ~LoopSteps() = default;
};

// Runs until closed or terminated (0) or until the connection fails (1).
int RunLoop(LoopSteps& steps);
