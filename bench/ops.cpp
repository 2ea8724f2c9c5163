// SPDX-License-Identifier: GPL-3.0-or-later
// A full 24C128 read, verify and write through the operations against the
// simulated programmer. At latency 0 the time per feature transfer is the
// tool's own cost (operations, protocol, device layer, status hand-off); at
// 1 ms per transfer the ratio to the floor (transfers x 1 ms) shows what the
// tool adds to a real programmer's pace. "direct" runs the worker on the
// calling thread (every notification handled at once); "threaded" runs it on
// its own thread while this one pumps the status channel, as the desktop
// does: progress steps are posted, so the worker never waits for them.
// ratio_to_device compares with a loop of the simulated programmer's own
// waits, timed in the same run (BM_24C128_DeviceWaitsAlone shows that loop
// against the floor).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"
#include "ops/Operations.h"
#include "ops/StatusDispatcher.h"
#include "ops/UiBridge.h"
#include "ops/WorkerRunner.h"
#include "device/HidBackend.h"
#include "device/sim/SimProgrammer.h"

namespace tavro {
using namespace device;
using namespace ops;
namespace {

using Clock = std::chrono::steady_clock;

// A front end whose handler does what the frame's does in cost terms: keeps
// a progress position. Worker calls cross to this thread as in the programs.
class BenchHost : public UiBridge {
 public:
  BenchHost() : UiBridge({}) {}
  StatusDispatcher& dispatcher = Dispatcher();
  std::vector<std::uint8_t> image = std::vector<std::uint8_t>(16384, 0xA5);
  int position = 0;
  int lastState = 0;

  void Tone(unsigned, unsigned) override {}
  int GetChipSelection() override { return ops::g_chipType; }
  void SetChipSelection(int) override {}
  void SetChipType(ChipType type) override { SelectChipType(type); }
  std::vector<std::uint8_t> CopyImage(std::size_t n) override {
    auto v = image;
    v.resize(n, 0xFF);
    return v;
  }

 protected:
  void HandleStatus(const ops::OpStatus& s) override {
    if (s.kind == ops::OPSTATUS_STEP) position = s.block + 1;
    if (s.kind == ops::OPSTATUS_STATE) {
      lastState = s.state;
      position = 0;
    }
  }
  void HandleDeviceCommands(bool, bool) override {}
  void HandleImage(std::vector<std::uint8_t> bytes) override { image = std::move(bytes); }
};

device::sim::SimProgrammer* InstallSim(const std::string& text) {
  device::sim::SimSetup spec;
  std::string error;
  if (!device::sim::ParseSimSetup(text, spec, error)) return nullptr;
  auto sim = device::sim::SimProgrammer::Create(spec, error);
  device::sim::SimProgrammer* raw = sim.get();
  device::InstallHidPlatform(std::move(sim));
  return raw;
}

// One operation: the worker on its own thread, this thread pumping as the
// user-interface thread does, exactly as the desktop and the CLI run it.
void RunThreaded(BenchHost& host, OpKind kind, benchmark::State& state) {
  ops::WorkerRunner runner;
  std::atomic<bool> ended{false};
  ops::WorkerOutcome outcome = WorkerOutcome::Stopped;
  runner.Start([&](std::stop_token stop) {
    ops::WorkerJob job = ops::MakeJob(host, kind);  // taken here only for the bench: no UI edits race it
    outcome = ops::RunJob(host, job, stop).outcome;
    host.dispatcher.Post([&] { ended = true; });
  });
  while (!ended) host.dispatcher.WaitAndPump(std::chrono::milliseconds(100));
  runner.RequestStopAndJoin();
  if (outcome != WorkerOutcome::Success) state.SkipWithError("operation failed");
}

// The simulated programmer's own share of an operation: the same waits it
// makes per transfer, in a loop, with no tool around them; timed just
// before each operation's own run, so both see the machine as it is then.
double DeviceMicrosPerTransfer(std::uint64_t latencyUs) {
  constexpr int kWaits = 1025;  // a 24C128 read
  const auto start = Clock::now();
  for (int i = 0; i < kWaits; ++i)
    device::sim::WaitOutTransfer(Clock::now() + std::chrono::microseconds(latencyUs));
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kWaits;
}

void BM_DeviceWaitsAlone(benchmark::State& state) {
  constexpr int kWaits = 1025;
  const auto start = Clock::now();
  for (auto _ : state)
    for (int i = 0; i < kWaits; ++i)
      device::sim::WaitOutTransfer(Clock::now() + std::chrono::microseconds(1000));
  const double elapsedUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  state.counters["ratio_to_floor"] = elapsedUs / (double(state.iterations()) * kWaits * 1000.0);
}

void BM_Operation(benchmark::State& state, OpKind kind, std::uint64_t latencyUs, bool threaded) {
  device::sim::SimProgrammer* sim =
      InstallSim("24C128" + (latencyUs ? ",latency-us=" + std::to_string(latencyUs) : std::string()));
  if (!sim) {
    state.SkipWithError("cannot create the simulated programmer");
    return;
  }
  ops::g_chipType = 6;
  SelectChipType(6);
  BenchHost host;
  host.image.assign(16384, 0xFF);  // the simulated chip is blank: verify succeeds

  const double deviceUs = latencyUs ? DeviceMicrosPerTransfer(latencyUs) : 0.0;
  const std::uint64_t before = sim->FeatureTransferCount();
  const auto start = Clock::now();
  for (auto _ : state) {
    if (threaded) {
      RunThreaded(host, kind, state);
    } else {
      const WorkerReport r = RunJob(host, MakeJob(host, kind));
      host.dispatcher.Pump();
      if (r.outcome != WorkerOutcome::Success) state.SkipWithError("operation failed");
    }
  }
  const double elapsedUs =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  const double transfers = double(sim->FeatureTransferCount() - before);
  state.counters["transfers"] = transfers / double(state.iterations());
  if (latencyUs == 0) {
    state.counters["us_per_transfer"] = elapsedUs / transfers;
  } else {
    state.counters["ratio_to_floor"] = elapsedUs / (transfers * double(latencyUs));
    // Against the device's own waits for the same transfers (goals: the
    // desktop's threaded run <= 1.03, the command line's direct run <= 1.01).
    state.counters["ratio_to_device"] = elapsedUs / (transfers * deviceUs);
  }
  device::InstallHidPlatform(nullptr);
}

void Register() {
  benchmark::RegisterBenchmark("BM_24C128_DeviceWaitsAlone/latency_us:1000", BM_DeviceWaitsAlone)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  struct Op {
    const char* name;
    OpKind kind;
  };
  for (Op op : {Op{"Read", ops::OpKind::Read}, Op{"Verify", ops::OpKind::Verify}, Op{"Write", ops::OpKind::Write}}) {
    for (bool threaded : {false, true}) {
      const std::string mode = threaded ? "/threaded" : "/direct";
      benchmark::RegisterBenchmark(
          (std::string("BM_24C128_") + op.name + mode + "/latency_us:0").c_str(),
          [=](benchmark::State& s) { BM_Operation(s, op.kind, 0, threaded); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    for (bool threaded : {false, true}) {
      const std::string mode = threaded ? "/threaded" : "/direct";
      benchmark::RegisterBenchmark(
          (std::string("BM_24C128_") + op.name + mode + "/latency_us:1000").c_str(),
          [=](benchmark::State& s) { BM_Operation(s, op.kind, 1000, threaded); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
    }
  }
}

}  // namespace
}  // namespace tavro

int main(int argc, char** argv) {
  tavro::Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
