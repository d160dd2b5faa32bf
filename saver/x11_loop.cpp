#include "saver/x11_loop.h"

int RunLoop(LoopSteps& steps) {
  for (;;) {
    steps.DispatchIncoming();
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
      case LoopSteps::Wake::Timeout:
        break;
    }
    steps.TickIfDue();
  }
}
