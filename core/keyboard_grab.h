#pragma once

// When the saver asks for the keyboard again after failing: on each of the first ticks,
// while its window comes up, then less and less often, but at least every few seconds for
// as long as it runs, so that a client holding the keyboard for a while does not leave
// the saver without keys for good.
class GrabSchedule {
 public:
  // Once per tick: whether to ask on this one.
  bool Due();
  // The ask failed. True the one time the failure has lasted long enough to be said.
  bool Failed();

  // Ticks from a failed ask to the next one, after `failures` of them.
  static int DelayTicks(int failures);

 private:
  int failures_ = 0;
  int wait_ = 0;
};
