// SPDX-License-Identifier: GPL-3.0-or-later
// The status dispatcher and the worker runner, with real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ops/Operations.h"
#include "ops/StatusDispatcher.h"
#include "ops/WorkerRunner.h"
#include "TestHost.h"

using namespace tavro::device;
using namespace tavro::device::sim;
using namespace tavro::ops;

namespace tavro::test {
namespace {

using namespace std::chrono_literals;

// Pumps on this (the UI) thread until pred holds; false after a generous
// deadline, so a broken hand-off fails instead of hanging.
template <class Pred>
bool PumpUntil(ops::StatusDispatcher& d, Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    d.WaitAndPump(10ms);
  }
  return true;
}

TEST(StatusDispatcherTest, SendOnTheUiThreadRunsAtOnce) {
  ops::StatusDispatcher d;
  int ran = 0;
  d.Post([&] { ran = 10; });
  EXPECT_TRUE(d.Send([&] { ++ran; }));
  EXPECT_EQ(ran, 1);  // not queued behind the post
  EXPECT_EQ(d.Pump(), 1u);
  EXPECT_EQ(ran, 10);
}

TEST(StatusDispatcherTest, SendFromAnotherThreadWaitsUntilHandledAndKeepsOrder) {
  ops::StatusDispatcher d;
  std::vector<int> seen;  // UI thread only
  std::atomic<bool> sendReturned{false};
  std::atomic<int> seenWhenReturned{-1};
  std::jthread worker([&] {
    d.Post([&] { seen.push_back(1); });
    d.Send([&] { seen.push_back(2); });
    sendReturned = true;
    d.Post([&] { seenWhenReturned = int(seen.size()); });
  });
  ASSERT_TRUE(PumpUntil(d, [&] { return seenWhenReturned.load() >= 0; }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(seenWhenReturned.load(), 2);
}

TEST(StatusDispatcherTest, ShutdownReleasesAWaitingSenderAndRefusesLaterTasks) {
  std::atomic<bool> queued{false};
  ops::StatusDispatcher d([&] { queued = true; });
  std::atomic<int> result{-1};
  bool ran = false;
  std::jthread worker([&] { result = d.Send([&] { ran = true; }) ? 1 : 0; });
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!queued && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(queued.load());
  d.Shutdown();  // nobody pumps: the sender must still come back
  worker.join();
  EXPECT_EQ(result.load(), 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(d.Post([] {}));
  EXPECT_FALSE(d.Send([] {}));
  EXPECT_EQ(d.Pump(), 0u);
}

// One pump drains the whole queue, so only a task queued behind none wakes
// the UI thread: a run of progress steps costs one wake-up, and a task
// queued after the queue ran dry wakes it again.
TEST(StatusDispatcherTest, WakeHookIsCalledWhenATaskFindsTheQueueEmpty) {
  std::atomic<int> wakes{0};
  ops::StatusDispatcher d([&] { ++wakes; });
  std::jthread worker([&] {
    d.Post([] {});
    d.Post([] {});
  });
  worker.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_EQ(d.Pump(), 2u);
  std::jthread again([&] { d.Post([] {}); });
  again.join();
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(d.Pump(), 1u);
}

class FailingRunner : public WorkerRunner {
 protected:
  bool Launch(std::function<void(std::stop_token)>) override { return false; }
};

class ThreadedOps : public OpsFixture {};

TEST_F(ThreadedOps, WorkerOnItsThreadWhileTheUiThreadPumps) {
  SimInstall sim("24C128");
  Select(6);
  ops::WorkerRunner runner;
  std::atomic<bool> ended{false};
  ops::WorkerReport report;
  const auto start = StartWorker(host, runner, OpKind::Read, [&](const WorkerReport& r) {
    report = r;
    ended = true;
  });
  ASSERT_EQ(start.result, StartResult::Started);
  // The worker waits on its first send until this thread pumps.
  EXPECT_TRUE(runner.Running());
  EXPECT_EQ(ops::StartWorker(host, runner, OpKind::Read).result, StartResult::Busy);
  ASSERT_TRUE(PumpUntil(host.dispatcher, [&] { return ended.load() && !runner.Running(); }));
  runner.RequestStopAndJoin();
  host.dispatcher.Pump();

  EXPECT_EQ(report.outcome, WorkerOutcome::Success);
  // Handled on this thread, in the order made: the check's (0,1), then the
  // worker's (0,1), (1,1), 1024 steps and the final (1,4).
  std::vector<Rec> want{{Call::Sent, 0, 1}, {Call::Sent, 0, 1}, {Call::Sent, 1, 1}};
  for (int k = 0; k < 1024; ++k) want.push_back({Call::Sent, 2, k});
  want.push_back({Call::Sent, 1, 4});
  EXPECT_EQ(host.Handled(), want);
  EXPECT_EQ(host.replaced, 1);
  EXPECT_TRUE(host.commandsEnabled);
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
}

// Progress never makes the worker wait: once its start state is handled, a
// whole write runs to its end while this thread pumps nothing; the steps
// are then handled in order, before the final state.
TEST_F(ThreadedOps, ProgressStepsDoNotWaitForTheUiThread) {
  SimInstall sim("24C128");
  Select(6);
  std::promise<void> finalPosted;
  host.onCall = [&](const Rec& r) {
    if (r == Rec{Call::Enable, 1}) finalPosted.set_value();
  };
  ops::WorkerRunner runner;
  ASSERT_EQ(ops::StartWorker(host, runner, OpKind::Write).result, StartResult::Started);
  ASSERT_TRUE(PumpUntil(host.dispatcher, [&] {
    const auto h = host.Handled();
    return h.size() >= 3 && h[2] == Rec{Call::Sent, ops::OPSTATUS_STATE, ops::STATE_WRITING};
  }));
  ASSERT_EQ(finalPosted.get_future().wait_for(30s), std::future_status::ready);
  runner.RequestStopAndJoin();  // the worker is past its last block: it only returns
  host.onCall = nullptr;
  host.dispatcher.Pump();
  const auto handled = host.Handled();
  ASSERT_EQ(handled.size(), 3u + 256u + 1u);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(handled[3 + k], (Rec{Call::Sent, ops::OPSTATUS_STEP, k}));
  EXPECT_EQ(handled.back(), (Rec{Call::Sent, ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));
  EXPECT_TRUE(host.commandsEnabled);
}

TEST_F(ThreadedOps, ClosingStopsARunningWorkerAtTheNextBlockAndJoinsIt) {
  SimInstall sim("24C128,latency-us=200");
  Select(6);
  ops::WorkerRunner runner;
  std::atomic<int> steps{0};
  host.onHandled = [&](int kind, int) {
    if (kind == ops::OPSTATUS_STEP) ++steps;
  };
  ASSERT_EQ(ops::StartWorker(host, runner, OpKind::Write).result, StartResult::Started);
  ASSERT_TRUE(PumpUntil(host.dispatcher, [&] { return steps.load() >= 3; }));
  // Closing: release every sender first, then stop and join.
  host.dispatcher.Shutdown();
  runner.RequestStopAndJoin();
  EXPECT_FALSE(runner.Running());
  EXPECT_LT(sim->FeatureTransferCount(), 2u + 1u + 256u);  // did not run to the end
  EXPECT_EQ(sim->OpenHandleCount(), 0u);
  for (const Rec& r : host.Calls()) {  // progress only: no final state
    if (r.call == Call::Posted) {
      EXPECT_EQ(r.a, ops::OPSTATUS_STEP) << r;
    }
  }
}

TEST_F(ThreadedOps, StartWorkerRefusesWhenTheCheckFailsOrTheThreadCannotStart) {
  SimInstall sim("24C16");
  Select(1);
  ops::WorkerRunner runner;
  const auto refused = ops::StartWorker(host, runner, OpKind::Read);
  EXPECT_EQ(refused.result, StartResult::CheckRefused);
  EXPECT_EQ(refused.check.verdict, CheckVerdict::WrongChip);
  EXPECT_EQ(refused.check.chipFound, 3);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, 0, 1}}));
  EXPECT_FALSE(runner.Running());

  Select(3);
  FailingRunner failing;
  EXPECT_EQ(ops::StartWorker(host, failing, OpKind::Erase).result, StartResult::ThreadFailed);
  EXPECT_EQ(host.Calls(), (std::vector<Rec>{{Call::Sent, 0, 1}, {Call::Enable, 0},
                                            {Call::Posted, 1, 5}, {Call::Enable, 1}}));
  EXPECT_EQ(sim->Memory(), std::vector<std::uint8_t>(2048, 0xFF));
}

}  // namespace
}  // namespace tavro::test

namespace {

// A host that handles every call where it is made and keeps only what the
// test below compares: the image a read hands over and the final state.
class DirectHost final : public tavro::ops::OpsHost {
 public:
  void SendStatus(const tavro::ops::OpStatus&) override {}
  void PostStatus(const tavro::ops::OpStatus& s) override {
    if (s.kind == tavro::ops::OPSTATUS_STATE) finalState = s.state;
  }
  void Tone(unsigned, unsigned) override {}
  void EnableDeviceCommands(bool) override {}
  int GetChipSelection() override { return -1; }
  void SetChipSelection(int) override {}
  void SetChipType(tavro::ops::ChipType) override {}
  std::vector<std::uint8_t> CopyImage(std::size_t) override { return {}; }
  void ReplaceImage(std::vector<std::uint8_t> bytes) override { image = std::move(bytes); }
  int finalState = -1;
  std::vector<std::uint8_t> image;
};

std::unique_ptr<SimProgrammer> MakeSim(const std::string& text) {
  SimSetup setup;
  std::string error;
  EXPECT_TRUE(ParseSimSetup(text, setup, error)) << error;
  auto sim = SimProgrammer::Create(setup, error);
  EXPECT_TRUE(sim) << error;
  return sim;
}

}  // namespace

// A job carries its programmer: two jobs on two threads, each naming its
// own simulated programmer (neither installed as the process's backend),
// each write and each read reaches its own chip only.
TEST(ProgrammerAsValue, TwoJobsOnTwoProgrammersAtOnce) {
  auto a = MakeSim("24C16,latency-us=50");
  auto b = MakeSim("24C02,latency-us=50");
  ASSERT_TRUE(a && b);
  std::vector<std::uint8_t> imageA(2048), imageB(256);
  for (std::size_t i = 0; i < imageA.size(); ++i) imageA[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < imageB.size(); ++i) imageB[i] = static_cast<std::uint8_t>(255 - i);

  auto job = [](SimProgrammer& sim, OpKind kind, ChipType type, std::vector<std::uint8_t> image) {
    WorkerJob j;
    j.kind = kind;
    j.chipType = type;
    j.capacity = ChipTable[type].capacity();
    j.image = std::move(image);
    j.programmer = tavro::device::ProgrammerLink{&sim, std::string(SimProgrammer::kPath)};
    return j;
  };
  for (OpKind kind : {OpKind::Write, OpKind::Read}) {
    DirectHost hostA, hostB;
    std::thread ta([&] { RunJob(hostA, job(*a, kind, 3, imageA)); });
    std::thread tb([&] { RunJob(hostB, job(*b, kind, 0, imageB)); });
    ta.join();
    tb.join();
    EXPECT_EQ(hostA.finalState, STATE_SUCCESS);
    EXPECT_EQ(hostB.finalState, STATE_SUCCESS);
    if (kind == OpKind::Read) {
      EXPECT_EQ(hostA.image, imageA);
      EXPECT_EQ(hostB.image, imageB);
    }
  }
  EXPECT_EQ(a->Memory(), imageA);
  EXPECT_EQ(b->Memory(), imageB);
}
