#include "x11/x11_loop.h"

int RunLoop(LoopSteps& steps) {
  // Reading the socket when poll() said there is nothing costs a system call per wake-up.
  bool serverSpoke = true;
  for (;;) {
    if (serverSpoke) steps.DispatchIncoming();
    if (steps.Broken()) return 1;
    if (steps.Closed()) return 0;
    steps.Flush();
    // Waiting to write, the flush may have read events; they must not wait for a tick.
    if (steps.DispatchQueued()) continue;
    if (steps.Broken()) return 1;
    switch (steps.Wait(steps.TimeoutMs())) {
      case LoopSteps::Wake::Failed:
        return 1;
      case LoopSteps::Wake::Termination:
        steps.Terminate();
        return 0;
      case LoopSteps::Wake::Input:
        serverSpoke = true;
        break;
      case LoopSteps::Wake::Timeout:
        serverSpoke = false;
        break;
    }
    steps.TickIfDue();
  }
}
