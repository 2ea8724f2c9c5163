// The image from another thread: a worker replaces and reads it while the
// window thread paints and takes input. Run under ThreadSanitizer in CI.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "HexEditorFixture.h"

using namespace tavro::hexedit;

namespace tavro::test {
namespace {

using namespace platform;

// Tasks for the window thread, as a host's event queue would hold them.
class TaskQueue {
 public:
  void Post(std::function<void()> f) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_tasks.push_back(std::move(f));
  }
  int RunAll() {
    int n = 0;
    for (;;) {
      std::function<void()> f;
      {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_tasks.empty()) return n;
        f = std::move(m_tasks.front());
        m_tasks.pop_front();
      }
      f();
      ++n;
    }
  }

 private:
  std::mutex m_mutex;
  std::deque<std::function<void()>> m_tasks;
};

TEST_F(HexEditorTest, WorkerReplacesAndReadsTheImageWhileTheWindowWorks) {
  TaskQueue queue;
  ed.SetUiDispatcher([&queue](std::function<void()> f) { queue.Post(std::move(f)); });
  Load(512);
  wnd.GiveFocus();

  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::thread worker([&] {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> out(20000);
    for (int i = 0; i < 1500; ++i) {
      switch (i % 5) {
        case 0: {
          const int n = std::uniform_int_distribution<int>(0, 16384)(rng);
          std::vector<std::uint8_t> img(static_cast<std::size_t>(n), static_cast<std::uint8_t>(i));
          ed.SetData(img.data(), img.size());
          if (i % 3 == 0) ed.ResetView();
          break;
        }
        case 1: {
          const int len = ed.GetData(out.data(), static_cast<int>(out.size()));
          if (len < 0 || len > 16384 + 1500 * 8) ++badReads;
          break;
        }
        case 2: {
          CHexEditor::Image img = ed.GetBuffer();
          unsigned sum = 0;
          for (std::uint8_t b : *img) sum += b;  // read every byte of the snapshot
          if (sum == 0xFFFFFFFFu) ++badReads;
          break;
        }
        case 3:
          if (ed.GetLength() < 0) ++badReads;
          break;
        default:
          ed.InsertBytes(0, 1);
          break;
      }
    }
    done = true;
  });

  // The window thread: input, paints and the posted tasks, until the worker is done.
  std::mt19937 rng(5);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int keys[] = {VK_LEFT, VK_RIGHT, VK_DOWN, VK_UP, VK_NEXT, VK_PRIOR, VK_END, VK_TAB};
  while (!done.load()) {
    switch (pick(0, 6)) {
      case 0: Key(keys[pick(0, 7)], pick(0, 1) == 1, pick(0, 3) == 0); break;
      case 1: Char(static_cast<unsigned>("0123456789abcdefxyz"[pick(0, 18)])); break;
      case 2: Click(Cell(pick(0, 40), pick(0, 23)), pick(0, 3) == 0); break;
      case 3: ed.OnMouseWheel(0, pick(0, 1) ? 120 : -120, {}); break;
      case 4: ed.OnEditSelectAll(); ed.OnEditCopy(); break;
      case 5: ed.OnVScroll(SB_THUMBTRACK, pick(0, 2000)); break;
      default: wnd.Paint(); break;
    }
    queue.RunAll();
  }
  worker.join();
  queue.RunAll();

  EXPECT_EQ(badReads.load(), 0);
  const int len = ed.GetLength();
  EXPECT_EQ(static_cast<int>(ed.GetBuffer()->size()), len);
  if (len > 0) {
    EXPECT_GE(ed.GetCaretOffset(), 0);
    EXPECT_LT(ed.GetCaretOffset(), len);
  }
  EXPECT_GE(ed.GetTopOffset(), 0);
  wnd.Paint();
}

TEST_F(HexEditorTest, ChangeFromAnotherThreadReachesTheWindowThroughItsThread) {
  TaskQueue queue;
  ed.SetUiDispatcher([&queue](std::function<void()> f) { queue.Post(std::move(f)); });
  Load(64);
  wnd.GiveFocus();
  ed.SetCaret(20, hexedit::AREA_CHARS);
  const int creates = wnd.CaretCreateCount();
  const int repaints = wnd.RepaintCount();

  auto img = Ramp(100);
  std::thread worker([&] {
    ed.SetData(img.data(), img.size());
    ed.ResetView();
  });
  worker.join();
  // The worker touched no window service.
  EXPECT_EQ(wnd.CaretCreateCount(), creates);
  EXPECT_EQ(wnd.RepaintCount(), repaints);
  EXPECT_EQ(ed.GetLength(), 100);

  EXPECT_EQ(queue.RunAll(), 1);  // one task for both changes
  EXPECT_GT(wnd.RepaintCount(), repaints);
  EXPECT_TRUE(wnd.Caret().Visible());
  EXPECT_EQ(wnd.Caret().Bounds(), (Rect{0, 0, 4 * kCw, kCh}));
  wnd.Paint();
  EXPECT_NE(wnd.LastPaint().FindText("0060"), nullptr);
}

TEST_F(HexEditorTest, WithoutADispatcherTheNextEventCatchesUp) {
  Load(64);
  auto img = Ramp(30);
  std::thread worker([&] { ed.SetData(img.data(), img.size()); });
  worker.join();
  const int repaints = wnd.RepaintCount();
  ed.OnMouseMove(0, {1, 1});  // any event on the window thread
  EXPECT_GT(wnd.RepaintCount(), repaints);
  EXPECT_TRUE(wnd.Caret().exists);
}

TEST_F(HexEditorTest, TaskPostedForAControlThatIsGoneDoesNothing) {
  TaskQueue queue;
  {
    hexedit::CHexEditor other;
    FakeWindow w(200, 200);
    w.Attach(&other);
    other.Attach(w);
    other.SetUiDispatcher([&queue](std::function<void()> f) { queue.Post(std::move(f)); });
    std::thread worker([&] { other.ResetView(); });
    worker.join();
  }
  EXPECT_EQ(queue.RunAll(), 1);  // runs, finds the control gone, touches nothing
}

}  // namespace
}  // namespace tavro::test
