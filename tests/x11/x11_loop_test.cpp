// The saver's loop on the X server with a stand-in for the server: what it has read must
// be handled before it waits.
#include "x11/x11_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

class FakeSteps : public LoopSteps {
 public:
  bool Closed() const override { return closed; }
  bool Broken() override { return broken; }
  void DispatchIncoming() override {
    ++reads;
    queued.insert(queued.end(), socket.begin(), socket.end());
    socket.clear();
    DispatchQueued();
  }
  bool DispatchQueued() override {
    const bool any = !queued.empty();
    for (const std::string& e : queued) handled.push_back(e);
    queued.clear();
    return any;
  }
  void Flush() override {
    ++flushes;
    // libxcb reads what the server sends while it waits to write.
    if (flushes == eventReadByFlush) queued.push_back("read while flushing");
  }
  int TimeoutMs() override { return 300; }
  Wake Wait(int) override {
    waitsWithEventsPending += queued.empty() ? 0 : 1;
    if (wakes.empty()) return Wake::Termination;
    const Wake w = wakes.front();
    wakes.pop_front();
    return w;
  }
  void Terminate() override { ++terminations; }
  void TickIfDue() override { ++ticks; }

  bool closed = false;
  bool broken = false;
  std::vector<std::string> socket;
  std::vector<std::string> queued;
  std::vector<std::string> handled;
  std::deque<Wake> wakes;
  int eventReadByFlush = 0;
  int flushes = 0;
  int waitsWithEventsPending = 0;
  int terminations = 0;
  int ticks = 0;
  int reads = 0;
};

TEST(RunLoop, EventsReadWhileFlushingAreHandledBeforeItWaits) {
  for (const int flush : {1, 2, 3}) {
    FakeSteps steps;
    steps.eventReadByFlush = flush;
    steps.wakes = {LoopSteps::Wake::Timeout, LoopSteps::Wake::Input, LoopSteps::Wake::Timeout};
    EXPECT_EQ(RunLoop(steps), 0);
    EXPECT_EQ(steps.waitsWithEventsPending, 0) << "flush " << flush;
    EXPECT_EQ(steps.handled, std::vector<std::string>{"read while flushing"}) << "flush " << flush;
  }
}

// A wake-up for the timer alone leaves the socket unread: there is nothing in it.
TEST(RunLoop, ReadsFromTheServerOnlyWhenItSentSomething) {
  FakeSteps steps;
  steps.wakes = {LoopSteps::Wake::Timeout, LoopSteps::Wake::Timeout, LoopSteps::Wake::Input,
                 LoopSteps::Wake::Timeout};
  EXPECT_EQ(RunLoop(steps), 0);
  EXPECT_EQ(steps.ticks, 4);
  EXPECT_EQ(steps.reads, 2);  // at the start and after the input
}

TEST(RunLoop, EndsAsTheServerOrTheUserSays) {
  {
    FakeSteps steps;  // a termination request at the first wait
    steps.socket = {"expose"};
    EXPECT_EQ(RunLoop(steps), 0);
    EXPECT_EQ(steps.terminations, 1);
    EXPECT_EQ(steps.handled, std::vector<std::string>{"expose"});
    EXPECT_EQ(steps.ticks, 0);
  }
  {
    FakeSteps steps;
    steps.closed = true;
    EXPECT_EQ(RunLoop(steps), 0);
    EXPECT_EQ(steps.flushes, 0);
  }
  {
    FakeSteps steps;
    steps.broken = true;
    EXPECT_EQ(RunLoop(steps), 1);
  }
  {
    FakeSteps steps;
    steps.wakes = {LoopSteps::Wake::Timeout, LoopSteps::Wake::Failed};
    EXPECT_EQ(RunLoop(steps), 1);
    EXPECT_EQ(steps.ticks, 1);
    EXPECT_EQ(steps.terminations, 0);
  }
}

}  // namespace
