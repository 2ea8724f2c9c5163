// SPDX-License-Identifier: GPL-3.0-or-later
// The view's rules against the simulated programmer, with a recording shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FakeShell.h"
#include "dumpfile/DumpFormat.h"
#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"
#include "ops/TestHost.h"
#include "res/Resources.h"
#include "view/Commands.h"
#include "view/ViewController.h"

namespace tavro::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Drives a ViewController through whole user actions, with FakeShell recording what reaches the
// windows and SimInstall providing a simulated programmer. A typical case starts the simulation,
// runs OnInitialUpdate(), pumps the dispatcher, issues a command and compares the shell's records,
// the image and the files on disk. Reads, writes, erases and compares run on a worker and hand
// their results back through the dispatcher, so the test thread has to pump it to see them. Chip
// type and capacity are globals, which the fixture resets before each case. Smaller tests check
// titles, resource strings and the form layout.
fs::path TempDir() {
  static int n = 0;
  // The clock too: Windows hands out the same process ids again quickly.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter separates the cases of one process, the process id and the clock separate runs, so
  // a chip file left by another case is not picked up.
  fs::path d = fs::path(TAVRO_TEST_TMP) / ("view-" + std::to_string(::getpid()) + "-" +
                                           std::to_string(stamp) + "-" + std::to_string(n++));
  fs::remove_all(d);
  fs::create_directories(d);
  // Spelled as the view spells absolute paths (drive and backslashes on Windows).
  return fs::absolute(d);
}

void WriteBytes(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Permission bits stop nobody on Windows (they only mark a file read-only)
// and stop root nowhere: the cases that rely on them are skipped there.
bool PermissionBitsIgnored() {
#if defined(_WIN32)
  return true;
#else
  return ::geteuid() == 0;
#endif
}

Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened yields no bytes, so comparing the contents or the size also
  // catches a missing file.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Byte i is (i * 7 + seed) mod 256, so Pattern(4, 3) is 3, 10, 17, 24. As 7 is odd, the values
// repeat only after 256 bytes, and data shifted by less than that shows up as different.
Bytes Pattern(std::size_t n, int seed = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 7 + seed) & 0xFF);
  return b;
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Globals outlive a case: without the reset, the 24C16 test would leave type 3 behind for the
    // next case in the same process.
    ops::g_chipType = 1;
    ops::g_chipCapacity = 0;
    dir = TempDir();
  }
  void Start(const std::string& sim) {
    // The simulated programmer has to be in place before the view is used, since OnInitialUpdate()
    // already looks for a chip.
    install = std::make_unique<SimInstall>(sim);
    view = std::make_unique<view::ViewController>(shell, std::function<void()>{});
  }
  // The test thread is the user-interface thread: run the queue until the
  // worker has handed back the commands.
  bool PumpUntilIdle() {
    // The limit turns a worker that hangs into a failed assertion, because the function then
    // returns false.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (view->IsBusy() && std::chrono::steady_clock::now() < end)
      view->Dispatcher().WaitAndPump(5ms);
    // One more round runs what was queued around the moment the view became idle, so the last
    // status is there when the caller looks.
    view->Dispatcher().Pump();
    return !view->IsBusy();
  }
  // Builds the simulator's setting: the chip type, a colon and the file that holds the chip's
  // contents. Callers append further options after a comma, as in ",latency-us=2000".
  std::string Chip(const char* type) { return std::string(type) + ":" + (dir / "chip.bin").string(); }

  fs::path dir;
  FakeShell shell;
  std::unique_ptr<SimInstall> install;
  // Declared last and so destroyed first, while the simulated programmer and the shell it refers
  // to still exist.
  std::unique_ptr<view::ViewController> view;
};

TEST_F(ViewTest, StartWithoutProgrammerShows512BlankBytesAndNoBox) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  EXPECT_EQ(shell.Shown(), Bytes(512, 0xFF));
  EXPECT_EQ(shell.selection, 1);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(shell.statuses, (std::vector<std::pair<int, int>>{{ops::OPSTATUS_LINK, ops::LINK_ABSENT}}));
  EXPECT_EQ(shell.tones, (std::vector<std::pair<int, int>>{{1200, 70}, {1400, 70}}));
  EXPECT_TRUE(shell.deviceEnabled);
}

TEST_F(ViewTest, StartWithA24C16SelectsItAndShows2048BlankBytes) {
  Start(Chip("24C16"));
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  EXPECT_EQ(shell.selection, 3);
  EXPECT_EQ(ops::g_chipType, 3);
  EXPECT_EQ(shell.Shown(), Bytes(2048, 0xFF));
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));
  EXPECT_TRUE(shell.boxes.empty());
}

TEST_F(ViewTest, ReadFillsTheImageAndEverythingElseIsRefusedWhileItRuns) {
  const Bytes chip = Pattern(512, 3);
  WriteBytes(dir / "chip.bin", chip);
  Start(Chip("24C04") + ",latency-us=2000");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  const fs::path other = dir / "other.bin";
  WriteBytes(other, Pattern(512, 9));
  view->Recent().Add(other.string());
  shell.openAnswers.push_back(other.string());

  view->OnReadEeprom();
  ASSERT_TRUE(view->IsBusy());
  EXPECT_TRUE(shell.busy);
  EXPECT_FALSE(shell.deviceEnabled);
  // None of these may touch the programmer or the image now.
  const int setsBefore = shell.imageSets;
  shell.answers = {platform::box::YesChosen, platform::box::YesChosen};
  for (int cmd : {res::ID_FILE_OPEN, res::ID_FILE_NEW, res::ID_FILE_SAVE, res::ID_FILE_SAVE_AS,
                  57616, res::ID_ERASE_EEPROM, res::ID_WRITE_EEPROM, res::ID_READ_EEPROM,
                  res::IDC_AUTOSELECT})
    EXPECT_TRUE(view->OnCommand(cmd));
  view->OnSelEndOkChipList();
  EXPECT_EQ(shell.imageSets, setsBefore);
  EXPECT_EQ(shell.prepared, 1);  // Ctrl+N refused: only the start's
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_EQ(shell.openAnswers.size(), 1u);  // no dialog was shown

  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.Shown(), chip);
  EXPECT_FALSE(shell.busy);
  EXPECT_TRUE(shell.deviceEnabled);
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));
  EXPECT_EQ(std::count(shell.statuses.begin(), shell.statuses.end(), std::pair<int, int>{ops::OPSTATUS_STEP, 31}), 1);
}

TEST_F(ViewTest, WriteVerifyEraseCycleReachesTheChipFile) {
  Start(Chip("24C02"));
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  ASSERT_EQ(shell.selection, 0);
  const Bytes data = Pattern(256, 1);
  shell.image.Replace(data);

  shell.answers = {platform::box::YesChosen};
  view->OnWriteEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(ReadBytes(dir / "chip.bin"), data);
  EXPECT_EQ(shell.boxes.at(0).text, res::TEXT_CONFIRM_WRITE);
  EXPECT_EQ(shell.boxes.at(0).caption, "Harvel_存储器读写器");
  EXPECT_EQ(shell.boxes.at(0).style, platform::box::YesNo | platform::box::IconInformation);

  view->OnVerifyEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));

  shell.answers = {platform::box::YesChosen};
  view->OnEraseEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(ReadBytes(dir / "chip.bin"), Bytes(256, 0xFF));
  EXPECT_EQ(shell.boxes.at(1).text, res::TEXT_CONFIRM_ERASE);
  EXPECT_EQ(shell.Shown(), data);  // erasing leaves the image alone

  view->OnVerifyEeprom();  // the image now differs from the chip
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_FAILED}));
}

TEST_F(ViewTest, AnsweringNoTouchesNothing) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  // The start has already reported a status and two tones. Clearing them makes the empty lists
  // below speak for the declined questions alone.
  shell.statuses.clear();
  shell.tones.clear();
  view->OnWriteEeprom();  // unanswered YES/NO boxes answer No
  view->OnEraseEeprom();
  view->Dispatcher().Pump();
  EXPECT_EQ(shell.boxes.size(), 2u);
  EXPECT_TRUE(shell.statuses.empty());
  EXPECT_TRUE(shell.tones.empty());
  EXPECT_FALSE(view->IsBusy());
}

// The check's refusals by the chip's answer, each with its box; the chip
// list shows "24C04" and nothing is auto-selected.
TEST_F(ViewTest, ARefusedCheckShowsItsBoxAndStartsNothing) {
  const struct {
    const char* sim;
    const char* box;
  } cases[] = {
      {"none", "硬件错误!!"},
      {"24C04,ident=0", "硬件错误!!"},
      {"24C04,ident=0x80", "存储器类型无法识别!!"},
      {"24C04,ident=8", "存储器类型无法识别!!"},
      {"24C16", "存储器类型选择错误!请重新选择,建议<自动选择>!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sim);
    view.reset();
    install.reset();
    shell.boxes.clear();
    Start(c.sim);
    ops::g_chipType = 1;
    view->SetChipType(1);
    view->OnReadEeprom();
    view->Dispatcher().Pump();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, c.box);
    EXPECT_EQ(shell.boxes[0].caption, "Harvel_存储器读写器");
    EXPECT_EQ(shell.boxes[0].style, platform::box::Ok | platform::box::IconWarning);
    EXPECT_FALSE(view->IsBusy());
    EXPECT_TRUE(shell.deviceEnabled);
    EXPECT_EQ(shell.Shown(), Bytes(512, 0xFF));
  }
}

TEST_F(ViewTest, TransferFailureDuringReadKeepsTheImage) {
  WriteBytes(dir / "chip.bin", Pattern(512));
  // Transfers: auto-select 2, check 2, worker chip report 1, then blocks.
  Start(Chip("24C04") + ",fail-at=10");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  const Bytes before = shell.Shown();
  view->OnReadEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_FAILED}));
  EXPECT_EQ(shell.Shown(), before);
  EXPECT_TRUE(shell.deviceEnabled);
  EXPECT_FALSE(shell.busy);
}

// Acts as a system that cannot create a thread: Launch() drops the job uncalled and returns false,
// so no worker will ever report an end and the view has to leave its busy state by itself.
class FailingRunner : public WorkerRunner {
 protected:
  bool Launch(std::function<void(std::stop_token)>) override { return false; }
};
// Hands a chosen runner to the base constructor, which takes ownership of it, so that a test
// decides how the worker is launched. The {} leaves the callback empty, as Start() does.
class ControllerWithRunner : public view::ViewController {
 public:
  ControllerWithRunner(view::ViewShell& s, std::unique_ptr<ops::WorkerRunner> r)
      : ViewController(s, {}, std::move(r)) {}
};

TEST_F(ViewTest, AThreadThatCannotStartFailsAndReenables) {
  // Start() would build a plain ViewController, so its two steps are repeated here in the same
  // order with the other class.
  install = std::make_unique<SimInstall>(Chip("24C04"));
  view = std::make_unique<ControllerWithRunner>(shell, std::make_unique<FailingRunner>());
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  view->OnReadEeprom();
  // No worker exists here, so one Pump() is enough and there is nothing to wait for.
  view->Dispatcher().Pump();
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_FAILED}));
  EXPECT_TRUE(shell.deviceEnabled);
  EXPECT_FALSE(view->IsBusy());
  EXPECT_FALSE(shell.busy);
}

TEST_F(ViewTest, ShutdownDuringAnOperationStopsAndJoinsTheWorker) {
  Start(Chip("24C128") + ",latency-us=1000");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  view->OnReadEeprom();
  ASSERT_TRUE(view->IsBusy());
  // Let it get going (a few blocks handed over), then close.
  for (int i = 0; i < 5; ++i) view->Dispatcher().WaitAndPump(20ms);
  const auto statuses = shell.statuses.size();
  const auto t0 = std::chrono::steady_clock::now();
  view->Shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 5s);
  view->Dispatcher().Pump();
  EXPECT_EQ(shell.statuses.size(), statuses);
  EXPECT_NE(shell.image.Length(), 0);
  EXPECT_EQ(shell.Shown(), Bytes(16384, 0xFF));  // the read never replaced it
}

// ---- dump files -------------------------------------------------------------

TEST_F(ViewTest, LoadSizesTheImageByTheCapacity) {
  Start("absent");
  view->OnInitialUpdate();  // 24C04: 512 bytes
  view->Dispatcher().Pump();
  struct Case {
    std::size_t size;
    bool warned;
  };
  for (Case c : {Case{512, false}, Case{100, false}, Case{0, false}, Case{1024, true}}) {
    SCOPED_TRACE(c.size);
    shell.boxes.clear();
    const fs::path p = dir / ("d" + std::to_string(c.size) + ".bin");
    const Bytes file = Pattern(c.size, 5);
    WriteBytes(p, file);
    view->LoadDumpFile(p.string());
    Bytes expected(512, 0xFF);
    std::copy_n(file.begin(), std::min<std::size_t>(512, file.size()), expected.begin());
    EXPECT_EQ(shell.Shown(), expected);
    ASSERT_EQ(shell.boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(shell.boxes[0].text, res::TEXT_FILE_TOO_LONG);
      EXPECT_EQ(shell.boxes[0].caption, "tavro");
      EXPECT_EQ(shell.boxes[0].style, platform::box::Ok | platform::box::IconWarning);
    }
    EXPECT_EQ(shell.title, fs::absolute(p).string() + " - Harvel_存储器读写器");
    EXPECT_EQ(shell.recent.at(0), fs::absolute(p).string());
  }
}

TEST_F(ViewTest, WhatCannotBeOpenedIsMissingAndChangesNothing) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  const fs::path fifo = dir / "fifo";
#if defined(_WIN32)
  const bool haveFifo = false;  // no FIFOs on Windows
#else
  const bool haveFifo = true;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif
  const fs::path unreadable = dir / "locked.bin";
  WriteBytes(unreadable, Pattern(10));
  fs::permissions(unreadable, fs::perms::none);
  const bool root = PermissionBitsIgnored();
  shell.title = "before";
  for (const fs::path& p : {dir / "gone.bin", dir, fifo, unreadable}) {
    if (p == unreadable && root) continue;  // root reads anything
    if (p == fifo && !haveFifo) continue;
    SCOPED_TRACE(p.string());
    shell.boxes.clear();
    view->LoadDumpFile(p.string());  // must not block on the FIFO
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, "当前文件不存在!");
    EXPECT_EQ(shell.boxes[0].caption, "tavro");
  }
  EXPECT_EQ(shell.title, "before");
  EXPECT_TRUE(shell.recent.empty());
  EXPECT_EQ(shell.Shown(), Bytes(512, 0xFF));
  fs::permissions(unreadable, fs::perms::owner_all);  // removable again (Windows)
}

TEST_F(ViewTest, SaveWritesTheCapacityAndAppendsBin) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  shell.image.Replace(Pattern(600, 2));  // longer than the 512 of a 24C04: cut
  shell.saveAnswers.push_back((dir / "dump").string());
  view->OnSaveDump();
  const fs::path saved = dir / "dump.bin";
  const Bytes shown = shell.Shown();
  EXPECT_EQ(ReadBytes(saved), Bytes(shown.begin(), shown.begin() + 512));
  EXPECT_FALSE(fs::exists(dir / "dump"));
  EXPECT_EQ(shell.title, saved.string() + " - Harvel_存储器读写器");
  EXPECT_EQ(shell.recent.at(0), saved.string());

  // Under a 24C02 (chip list change) the save is 256 bytes; "dump" again
  // now names an existing "dump.bin": asked, and No keeps it.
  shell.selection = 0;
  view->OnSelEndOkChipList();
  shell.saveAnswers.push_back((dir / "dump").string());
  shell.answers = {platform::box::NoChosen};
  view->OnSaveDump();
  EXPECT_EQ(ReadBytes(saved).size(), 512u);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].style & 0x0F, platform::box::YesNo);
  shell.saveAnswers.push_back((dir / "dump").string());
  shell.answers = {platform::box::YesChosen};
  view->OnSaveDump();
  EXPECT_EQ(ReadBytes(saved), Bytes(256, 0xFF));

  // A name with an extension is used as it is; Ctrl+S saves the same way.
  // (An extension of a record format saves records: .dat is raw bytes.)
  shell.saveAnswers.push_back((dir / "x.dat").string());
  view->OnCommand(res::ID_FILE_SAVE);
  EXPECT_EQ(ReadBytes(dir / "x.dat").size(), 256u);
}

TEST_F(ViewTest, AFailedSaveKeepsTheOldFileTitleAndList) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  const fs::path sub = dir / "ro";
  fs::create_directories(sub);
  const fs::path target = sub / "keep.bin";
  WriteBytes(target, Pattern(512, 4));
  // Write permission is taken from the folder and not from keep.bin. A save that overwrote the
  // file in place would still succeed, so the failure expected here depends on the save needing a
  // new entry in the folder.
  fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
  shell.title = "before";
  for (const fs::path& p : {target, dir /* a folder */}) {
    if (p == target && PermissionBitsIgnored()) continue;
    SCOPED_TRACE(p.string());
    shell.boxes.clear();
    // The trailing slash leaves no file name. Without it the folder's name would count as a name
    // without extension, and the dump would go to a new .bin file beside the folder.
    shell.saveAnswers.push_back(p.string() + (p == dir ? "/" : ""));
    view->OnSaveDump();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].text.find(res::TEXT_SAVE_FAILED), std::string::npos);
  }
  // Restored so that the folder and its file can be deleted later.
  fs::permissions(sub, fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(target), Pattern(512, 4));
  EXPECT_EQ(shell.title, "before");
  EXPECT_TRUE(shell.recent.empty());
}

TEST_F(ViewTest, RecentFilesKeepOrderAndBoundCheckTheirCommands) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  std::vector<fs::path> files;
  for (int i = 0; i < 5; ++i) {
    files.push_back(dir / ("r" + std::to_string(i) + ".bin"));
    WriteBytes(files.back(), Bytes(512, static_cast<std::uint8_t>(i)));
    view->LoadDumpFile(files.back().string());
  }
  view->LoadDumpFile(files[2].string());  // listed once, on top
  const std::vector<std::string> expected{files[2].string(), files[4].string(), files[3].string(),
                                          files[1].string()};
  EXPECT_EQ(shell.recent, expected);

  view->OnOpenRecent(57618);  // third entry: r3
  EXPECT_EQ(shell.Shown(), Bytes(512, 3));
  EXPECT_EQ(shell.recent.at(0), files[3].string());

  const Bytes now = shell.Shown();
  view->OnOpenRecent(57620);  // fifth position: no entry
  view->OnOpenRecent(57615);
  EXPECT_EQ(shell.Shown(), now);
  EXPECT_TRUE(shell.boxes.empty());

  fs::remove(files[1]);  // a vanished entry: the box, and it stays
  view->OnOpenRecent(57619);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, "当前文件不存在!");
  EXPECT_EQ(shell.recent.size(), 4u);
  EXPECT_EQ(shell.recent.back(), files[1].string());
}

// An edit marks the image modified; a save, and any new image (a load, a
// chip-type change), leave it unmodified.
TEST_F(ViewTest, AnEditedImageIsUnmodifiedAfterASaveOrANewImage) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  EXPECT_FALSE(shell.image.IsModified());
  const std::uint8_t b = 0x12;
  auto edit = [&] {
    ASSERT_TRUE(shell.image.Write(3, &b, 1));
    ASSERT_TRUE(shell.image.IsModified());
  };
  edit();
  shell.saveAnswers.push_back((dir / "edited.bin").string());
  view->OnSaveDump();
  EXPECT_EQ(ReadBytes(dir / "edited.bin").at(3), 0x12);
  EXPECT_FALSE(shell.image.IsModified());

  edit();
  shell.saveAnswers.push_back((dir / "no-such-dir" / "x.bin").string());
  view->OnSaveDump();  // a failed save keeps the edit unsaved
  EXPECT_TRUE(shell.image.IsModified());

  shell.openAnswers.push_back((dir / "edited.bin").string());
  shell.answers.push_back(platform::box::NoChosen);  // asked first: not saved
  view->OnOpenDump();
  EXPECT_FALSE(shell.image.IsModified());
  edit();
  shell.answers.push_back(platform::box::NoChosen);  // asked first: not saved
  view->OnSelEndOkChipList();
  EXPECT_FALSE(shell.image.IsModified());
  EXPECT_EQ(shell.image.Capacity(), 512u);
}

TEST_F(ViewTest, CtrlNRebuildsTheImageAndTitle) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  shell.image.Replace(Pattern(512));
  shell.title = "x";
  EXPECT_EQ(shell.prepared, 1);
  view->OnCommand(res::ID_FILE_NEW);
  EXPECT_EQ(shell.prepared, 2);  // the view's part of the initial update again
  EXPECT_EQ(shell.Shown(), Bytes(512, 0xFF));
  EXPECT_EQ(shell.title, "无标题 - Harvel_存储器读写器");
}

TEST(ViewRules, ExtensionAndTitle) {
  bool appended = false;
  EXPECT_EQ(view::WithDumpExtension("/a/b", &appended), "/a/b.bin");
  EXPECT_TRUE(appended);
  // The case of an extension does not matter. The flag is written on this path too, so the true
  // from the call before does not linger.
  EXPECT_EQ(view::WithDumpExtension("/a/b.BIN", &appended), "/a/b.BIN");
  EXPECT_FALSE(appended);
  // The dot belongs to a folder, so the name b still counts as having no extension.
  EXPECT_EQ(view::WithDumpExtension("/a.d/b", &appended), "/a.d/b.bin");
  EXPECT_EQ(view::MainTitle("/x/y.bin"), "/x/y.bin - Harvel_存储器读写器");
}

TEST(Resources, DialogUnitsAndStrings) {
  // Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
  // height: 216 * 6 / 4 = 324 and 208 * 12 / 8 = 312.
  EXPECT_EQ(res::DluToPixelsX(216, 6), 324);
  EXPECT_EQ(res::DluToPixelsY(208, 12), 312);
  EXPECT_EQ(res::DluToPixelsX(7, 6), 11);  // 10.5 rounds up
  EXPECT_EQ(res::Prompt(res::ID_READ_EEPROM), "EEPROM的内容读到PC");
  EXPECT_EQ(res::ToolTip(res::ID_READ_EEPROM), "读EEPROM");
  EXPECT_EQ(res::DocumentStringField(0), "Harvel_存储器读写器");
  EXPECT_EQ(res::DocumentStringField(3), "数据文件 (*.bin)");
  EXPECT_EQ(res::DocumentStringField(7), "Tavro Document");
  // The argument is an index from zero while the label counts from one, so 1 gives 2. An ampersand
  // in the path is doubled, because a single one would mark a shortcut key in the menu.
  EXPECT_EQ(res::RecentMenuLabel(1, "/a&b"), "&2 /a&&b");
  for (int id : res::AllCommandIds()) EXPECT_GT(id, 0);
}

}  // namespace
}  // namespace tavro::test

#include "view/FormLayout.h"

using namespace tavro::device;
using namespace tavro::device::sim;
using namespace tavro::ops;

namespace tavro::test {
namespace {

TEST(FormLayoutTest, TemplateAtFullHeightAndFittedUnderTallerBars) {
  // 9 pt 宋体: 6 x 12 base units; the template is 345 x 360 pixels.
  const auto full = view::LayoutForm(367, 360, 6, 12, {120, 12});
  EXPECT_EQ(full.editor, (platform::Rect{11, 11, 335, 323}));
  // 219 * 6 / 4 = 328.5, rounded up to 329. The view is 367 pixels wide against the template's
  // 345, yet the link keeps to the template's column.
  EXPECT_EQ(full.link.right, 329);                       // right-aligned in 79+140 dlu
  // 232 * 12 / 8 = 348; the middle is compared because it does not depend on the link's height.
  EXPECT_EQ((full.link.top + full.link.bottom) / 2, 348);  // centred on 228 + 4 dlu
  EXPECT_EQ(full.embossed, (platform::Point{12, 337}));
  // 40 pixels less: the editor shrinks, everything below keeps its place
  // relative to the bottom, nothing leaves the view.
  const auto fitted = view::LayoutForm(367, 320, 6, 12, {120, 12});
  EXPECT_EQ(fitted.editor.top, 11);
  EXPECT_EQ(fitted.editor.Height(), full.editor.Height() - 40);
  EXPECT_EQ(fitted.line.top, full.line.top - 40);
  EXPECT_LE(fitted.link.bottom, 320);
  EXPECT_LT(fitted.editor.bottom, fitted.line.top);
  // A taller view gives the editor the extra height.
  const auto taller = view::LayoutForm(367, 386, 6, 12, {120, 12});
  // 386 - 360 = 26 pixels, all given to the editor, while the link moves down by the same amount.
  EXPECT_EQ(taller.editor.Height(), full.editor.Height() + 26);
  EXPECT_EQ(taller.link.bottom, full.link.bottom + 26);
}

// A compare that finds a difference shows where, once it has ended: the
// status is the failure as before; a compare that agrees shows nothing.
TEST_F(ViewTest, AFailedCompareShowsTheFirstDifferingByte) {
  Bytes chip = Pattern(256, 3);
  WriteBytes(dir / "chip.bin", chip);
  Start(Chip("24C02"));
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  shell.image.Replace(chip);
  view->OnVerifyEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));

  const std::uint8_t flipped[] = {static_cast<std::uint8_t>(shell.image[200] ^ 1),
                                 static_cast<std::uint8_t>(shell.image[201] ^ 1)};
  shell.image.Write(200, flipped, 2);
  view->OnVerifyEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  // The hand-over comes after the worker's end: wait for it.
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (shell.differences.empty() && std::chrono::steady_clock::now() < end)
    view->Dispatcher().WaitAndPump(5ms);
  EXPECT_EQ(shell.differences, (std::vector<std::uint32_t>{200}));
  const auto failed = std::find(shell.statuses.begin(), shell.statuses.end(),
                                std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_FAILED});
  EXPECT_NE(failed, shell.statuses.end());
}

// ---- the editor: an edited image is asked about, undo, marks, go to, find --------

class EditorViewTest : public ViewTest {
 protected:
  // A 24C04 on the simulated programmer whose chip holds chip; the image
  // is the fresh 0xFF one of the initial update.
  void StartWithChip(const Bytes& chip) {
    WriteBytes(dir / "chip.bin", chip);
    Start(Chip("24C04"));
    view->OnInitialUpdate();
    view->Dispatcher().Pump();
    shell.boxes.clear();
  }
  void Edit() {
    const std::uint8_t b = 0x12;
    ASSERT_TRUE(shell.image.Write(3, &b, 1));
  }
  // What a worker's end hands over comes after its re-enabling: pump until
  // it is there.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < end) view->Dispatcher().WaitAndPump(5ms);
    return done();
  }
  static constexpr unsigned kAsk = platform::box::SaveDiscardCancel | platform::box::IconQuestion;
};

// Each command that drops the image asks first while it is edited: Cancel
// leaves image, title and chip list as they were; not saving goes on; an
// image only read or made is not asked about.
TEST_F(EditorViewTest, EveryCommandThatDropsAnEditedImageAsksFirst) {
  WriteBytes(dir / "dump.bin", Pattern(512, 5));
  const struct {
    const char* name;
    std::function<void()> run;
  } commands[] = {
      {"new", [this] { view->OnFileNew(); }},
      {"open", [this] {
         shell.openAnswers.push_back((dir / "dump.bin").string());
         view->OnOpenDump();
       }},
      {"recent", [this] { view->OnOpenRecent(res::ID_FILE_MRU_FIRST); }},
      {"chip", [this] {
         shell.selection = 0;
         view->OnSelEndOkChipList();
       }},
      {"auto-select", [this] { view->OnAutoSelect(); }},
      {"read", [this] {
         view->OnReadEeprom();
         PumpUntilIdle();
       }},
  };
  StartWithChip(Pattern(512, 9));
  view->SetRecentFiles({(dir / "dump.bin").string()});
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    shell.image.Replace(Bytes(512, 0xFF));
    shell.selection = 1;
    ops::g_chipType = 1;
    Edit();
    const std::string title = shell.title;
    shell.boxes.clear();
    shell.openAnswers.clear();
    shell.answers = {platform::box::CancelChosen};
    c.run();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].style, kAsk);
    EXPECT_EQ(shell.boxes[0].text, res::TEXT_ASK_SAVE_CHANGES);
    EXPECT_EQ(shell.image[3], 0x12);
    EXPECT_TRUE(shell.image.IsModified());
    EXPECT_EQ(shell.selection, 1);
    EXPECT_EQ(shell.title, title);

    shell.answers = {platform::box::NoChosen};
    c.run();
    EXPECT_EQ(shell.boxes.size(), 2u);
    EXPECT_NE(shell.image[3], 0x12);
    EXPECT_FALSE(shell.image.IsModified());

    // Not edited since: not asked.
    shell.image.Replace(Bytes(512, 0xFF));
    shell.selection = 1;
    ops::g_chipType = 1;
    c.run();
    EXPECT_EQ(shell.boxes.size(), 2u);
  }
}

TEST_F(EditorViewTest, SavingFromTheQuestionGoesOnAndAFailedSaveStops) {
  StartWithChip(Pattern(512));
  Edit();
  shell.answers = {platform::box::YesChosen};
  shell.saveAnswers = {(dir / "kept.bin").string()};
  view->OnFileNew();
  EXPECT_EQ(ReadBytes(dir / "kept.bin").at(3), 0x12);
  EXPECT_EQ(shell.image[3], 0xFF);  // then the new image
  EXPECT_EQ(shell.title, view::MainTitle());
  view->OnCommand(res::ID_EDIT_UNDO);  // Ctrl+N's images are one step
  EXPECT_EQ(shell.image[3], 0x12);
  view->OnCommand(res::ID_EDIT_REDO);

  Edit();
  shell.answers = {platform::box::YesChosen};
  shell.saveAnswers = {std::nullopt};  // the save dialog cancelled: nothing goes
  view->OnFileNew();
  EXPECT_EQ(shell.image[3], 0x12);
  EXPECT_TRUE(shell.image.IsModified());

  // Closing asks too, even while a worker runs.
  shell.answers = {platform::box::CancelChosen};
  EXPECT_FALSE(view->QueryClose());
  shell.answers = {platform::box::NoChosen};
  EXPECT_TRUE(view->QueryClose());
  shell.image.SetModified(false);
  const std::size_t boxes = shell.boxes.size();
  EXPECT_TRUE(view->QueryClose());
  EXPECT_EQ(shell.boxes.size(), boxes);
}

TEST_F(EditorViewTest, TheTitleCarriesAStarWhileTheImageIsEdited) {
  StartWithChip(Pattern(512));
  EXPECT_EQ(shell.title, "");  // nothing set it yet
  Edit();
  EXPECT_EQ(shell.title, "*" + view::MainTitle());
  shell.saveAnswers = {(dir / "t.bin").string()};
  view->OnSaveDump();
  const std::string saved = view::MainTitle((dir / "t.bin").string());
  EXPECT_EQ(shell.title, saved);
  view->OnCommand(res::ID_EDIT_UNDO);  // back before the save: edited again
  EXPECT_EQ(shell.title, "*" + saved);
  view->OnCommand(res::ID_EDIT_REDO);
  EXPECT_EQ(shell.title, saved);
  shell.selection = 2;
  view->OnSelEndOkChipList();  // a new image keeps the file's name, unedited
  EXPECT_EQ(shell.title, saved);
}

// A read over edited bytes is one step: undone, the edit is back.
TEST_F(EditorViewTest, AReadOverAnEditCanBeUndoneButNotWhileBusy) {
  StartWithChip(Pattern(512, 3));
  Edit();
  shell.answers = {platform::box::NoChosen};
  view->OnReadEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.Shown(), Pattern(512, 3));
  EXPECT_FALSE(shell.image.IsModified());
  view->OnCommand(res::ID_EDIT_UNDO);
  EXPECT_EQ(shell.image[3], 0x12);
  EXPECT_TRUE(shell.image.IsModified());
  EXPECT_EQ(shell.history, (std::pair{true, true}));  // the edit, and the read to replay
  view->OnCommand(res::ID_EDIT_REDO);
  EXPECT_EQ(shell.Shown(), Pattern(512, 3));
  EXPECT_EQ(shell.history, (std::pair{true, false}));

  view->OnVerifyEeprom();
  ASSERT_TRUE(view->IsBusy());
  EXPECT_EQ(shell.history, (std::pair{false, false}));
  view->OnCommand(res::ID_EDIT_UNDO);  // refused while the worker runs
  EXPECT_EQ(shell.Shown(), Pattern(512, 3));
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(shell.history, (std::pair{true, false}));
}

// Undo and Redo are live only with a step to take back or replay.
TEST_F(EditorViewTest, UndoAndRedoAreGreyedWithNothingToTakeBackOrReplay) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  EXPECT_EQ(shell.history, (std::pair{false, false}));
  Edit();
  EXPECT_EQ(shell.history, (std::pair{true, false}));
  view->OnCommand(res::ID_EDIT_UNDO);
  EXPECT_EQ(shell.history, (std::pair{false, true}));
  view->OnCommand(res::ID_EDIT_REDO);
  EXPECT_EQ(shell.history, (std::pair{true, false}));
}

TEST_F(EditorViewTest, AVerifyMarksEveryDifferenceAndF8WalksThem) {
  Bytes chip = Pattern(512, 1);
  StartWithChip(chip);
  Bytes image = chip;
  image[3] = image[4] = image[5] = 0;
  image[100] = 0;
  image[511] = 0;
  shell.image.Replace(image);
  view->OnVerifyEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  ASSERT_TRUE(PumpUntil([&] { return !shell.differences.empty(); }));
  EXPECT_EQ(shell.statuses.back(), (std::pair<int, int>{ops::OPSTATUS_STATE, ops::STATE_FAILED}));
  const image::DiffMarks& marks = shell.image.Differences();
  EXPECT_EQ(marks.ByteCount(), 5);
  EXPECT_EQ(marks.RangeCount(), 3);
  EXPECT_EQ(marks.ChipValue(511), chip[511]);
  EXPECT_EQ(shell.differences.back(), 3u);  // the caret on the first, as before
  EXPECT_EQ(shell.notes.back(), "失败: 5 字节不同,共 3 处");

  view->OnCommand(res::ID_NEXT_DIFFERENCE);
  EXPECT_EQ(shell.caret, 100);
  view->OnCommand(res::ID_NEXT_DIFFERENCE);
  EXPECT_EQ(shell.caret, 511);
  view->OnCommand(res::ID_NEXT_DIFFERENCE);
  EXPECT_EQ(shell.caret, 3);
  EXPECT_EQ(shell.notes.back(), res::TEXT_WRAPPED_TO_START);
  view->OnCommand(res::ID_PREV_DIFFERENCE);
  EXPECT_EQ(shell.caret, 511);
  EXPECT_EQ(shell.notes.back(), res::TEXT_WRAPPED_TO_END);

  // A verify that matches clears them; F8 then says there are none.
  shell.image.Replace(chip);
  shell.image.MarkDifferences(image);
  view->OnVerifyEeprom();
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_TRUE(PumpUntil([&] { return shell.image.Differences().Empty(); }));
  view->OnCommand(res::ID_NEXT_DIFFERENCE);
  EXPECT_EQ(shell.notes.back(), res::TEXT_NO_DIFFERENCES);
}

TEST_F(EditorViewTest, GoToPutsTheCaretOnTheAddress) {
  StartWithChip(Pattern(512));
  shell.goToAnswers = {0x1F0, std::nullopt};
  view->OnCommand(res::ID_EDIT_GOTO);
  EXPECT_EQ(shell.goToLengths.back(), 512);
  EXPECT_EQ(shell.caret, 0x1F0);
  view->OnCommand(res::ID_EDIT_GOTO);  // cancelled
  EXPECT_EQ(shell.differences.size(), 1u);

  // What the dialog refuses before it closes.
  const struct {
    const char* text;
    bool decimal;
    std::optional<int> offset;
    std::string error;
  } cases[] = {
      {"1ff", false, 0x1FF, ""},
      {"0x200", false, std::nullopt, "地址超出范围,最大为 0x1FF"},
      {"511", true, 511, ""},
      {"512", true, std::nullopt, "地址超出范围,最大为 511"},
      {"zz", false, std::nullopt, "地址格式不对"},
  };
  for (const auto& c : cases) {
    const view::ParsedAddress a = view::ParseGoTo(c.text, c.decimal, 512);
    EXPECT_EQ(a.offset, c.offset) << c.text;
    EXPECT_EQ(a.error, c.error) << c.text;
  }
}

TEST_F(EditorViewTest, FindSelectsTheMatchWrapsAndSaysWhenThereIsNone) {
  StartWithChip(Pattern(512));
  Bytes image(512, 0xFF);
  image[10] = 0xDE, image[11] = 0xAD, image[12] = 0xBE;
  image[300] = 0xDE, image[301] = 0x00, image[302] = 0xBE;
  image[400] = 0xC4, image[401] = 0xE3;  // "你" in GBK
  shell.image.Replace(image);
  view->OnCommand(res::ID_EDIT_FIND_NEXT);  // nothing asked for yet: the dialog
  ASSERT_EQ(shell.findShown.size(), 1u);
  shell.findAnswers = {view::FindQuery{"de ?? BE", view::FindMode::Hex}};
  view->OnCommand(res::ID_EDIT_FIND);
  EXPECT_EQ(shell.selected.back(), (std::pair<int, int>{10, 13}));
  view->OnCommand(res::ID_EDIT_FIND_NEXT);
  EXPECT_EQ(shell.selected.back(), (std::pair<int, int>{300, 303}));
  view->OnCommand(res::ID_EDIT_FIND_NEXT);
  EXPECT_EQ(shell.selected.back(), (std::pair<int, int>{10, 13}));
  EXPECT_EQ(shell.notes.back(), res::TEXT_WRAPPED_TO_START);
  view->OnCommand(res::ID_EDIT_FIND_PREV);
  EXPECT_EQ(shell.selected.back(), (std::pair<int, int>{300, 303}));
  EXPECT_EQ(shell.notes.back(), res::TEXT_WRAPPED_TO_END);
  EXPECT_EQ(shell.findShown.back().text, "");  // the dialog opens with the last query

  shell.findAnswers = {view::FindQuery{"你", view::FindMode::Gbk}};
  view->OnCommand(res::ID_EDIT_FIND);
  EXPECT_EQ(shell.selected.back(), (std::pair<int, int>{400, 402}));
  EXPECT_EQ(shell.findShown.back().text, "de ?? BE");

  const std::size_t found = shell.selected.size();
  shell.findAnswers = {view::FindQuery{"AB", view::FindMode::Ascii}};
  view->OnCommand(res::ID_EDIT_FIND);
  EXPECT_EQ(shell.selected.size(), found);
  EXPECT_EQ(shell.notes.back(), "未找到: AB");
  EXPECT_FALSE(shell.image.IsModified());
}

TEST_F(EditorViewTest, TheFindDialogRefusesWhatCannotBeFound) {
  const struct {
    view::FindQuery query;
    std::string_view error;
    image::Pattern pattern;
  } cases[] = {
      {{"", view::FindMode::Hex}, res::TEXT_FIND_EMPTY, {}},
      {{"ABC", view::FindMode::Hex}, res::TEXT_FIND_BAD_HEX, {}},
      {{"AB", view::FindMode::Ascii}, {}, {'A', 'B'}},
      {{"你", view::FindMode::Ascii}, res::TEXT_FIND_NOT_ASCII, {}},
      {{"A你", view::FindMode::Gbk}, {}, {'A', 0xC4, 0xE3}},
      {{"\xF0\x9F\x98\x80", view::FindMode::Gbk}, res::TEXT_FIND_NOT_GBK, {}},  // an emoji
  };
  for (const auto& c : cases) {
    const view::ParsedFind p = view::ParseFind(c.query);
    EXPECT_EQ(p.error, c.error) << c.query.text;
    EXPECT_EQ(p.pattern.value_or(image::Pattern{}), c.pattern) << c.query.text;
  }
}

}  // namespace
}  // namespace tavro::test

// ---- the technician's tools ----------------------------------------------------

namespace tavro::test {
namespace {

namespace tools {
using Status = std::pair<int, int>;

// What a worker's report shows is posted once it has ended: pump until the
// boxes have come (or the time is up).
bool PumpUntilBoxes(view::ViewController& view, FakeShell& shell, std::size_t count,
                    std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (shell.boxes.size() < count && std::chrono::steady_clock::now() < end) view.Dispatcher().WaitAndPump(5ms);
  return shell.boxes.size() >= count;
}
}  // namespace tools

// Write and verify asks as a write does, then succeeds only when the chip
// took the data; a write-protected chip takes none, and a plain write still
// says success there.
TEST_F(ViewTest, WriteAndVerifyFailsOnAWriteProtectedChipWhereAPlainWriteSucceeds) {
  for (const bool protect : {false, true}) {
    SCOPED_TRACE(protect);
    WriteBytes(dir / "chip.bin", Bytes(2048, 0x33));
    shell.boxes.clear();
    shell.differences.clear();
    Start(Chip("24C16") + (protect ? ",write-protect" : ""));
    view->OnInitialUpdate();
    view->Dispatcher().Pump();
    const Bytes data = Pattern(2048, 6);
    shell.image.Replace(data);

    shell.statuses.clear();
    view->OnCommand(res::ID_WRITE_VERIFY_EEPROM);  // unanswered: No
    EXPECT_FALSE(view->IsBusy());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].text, res::TEXT_CONFIRM_WRITE);
    EXPECT_EQ(shell.boxes[0].style, platform::box::YesNo | platform::box::IconInformation);

    shell.answers = {platform::box::YesChosen};
    shell.statuses.clear();
    view->OnCommand(res::ID_WRITE_VERIFY_EEPROM);
    ASSERT_TRUE(PumpUntilIdle());
    const auto at = [&](ops::OpState s) {
      return std::find(shell.statuses.begin(), shell.statuses.end(), tools::Status{ops::OPSTATUS_STATE, s});
    };
    ASSERT_NE(at(ops::STATE_WRITING), shell.statuses.end());
    ASSERT_NE(at(ops::STATE_READING_BACK), shell.statuses.end());
    EXPECT_LT(at(ops::STATE_WRITING), at(ops::STATE_READING_BACK));
    EXPECT_EQ(shell.statuses.back(),
              (tools::Status{ops::OPSTATUS_STATE, protect ? ops::STATE_FAILED : ops::STATE_SUCCESS}));
    EXPECT_EQ(shell.Shown(), data);  // the image stays
    if (protect) {
      EXPECT_EQ(ReadBytes(dir / "chip.bin"), Bytes(2048, 0x33));
      ASSERT_TRUE(tools::PumpUntilBoxes(*view, shell, 3));
      EXPECT_EQ(shell.differences, (std::vector<std::uint32_t>{0}));
      // Every byte the chip did not take is marked, as after a verify.
      const auto differing = std::count_if(data.begin(), data.end(), [](std::uint8_t b) { return b != 0x33; });
      EXPECT_EQ(shell.image.Differences().ByteCount(), differing);
      EXPECT_EQ(shell.image.Differences().ChipValue(0), 0x33);
      EXPECT_EQ(shell.notes.back().rfind("失败: ", 0), 0u) << shell.notes.back();
      ASSERT_EQ(shell.boxes.size(), 3u);
      EXPECT_NE(shell.boxes[2].text.find("0x0000"), std::string::npos) << shell.boxes[2].text;
      EXPECT_NE(shell.boxes[2].text.find("0x33"), std::string::npos) << shell.boxes[2].text;
      EXPECT_EQ(shell.boxes[2].style & 0xF0, platform::box::IconWarning);

      // The plain write on the same chip: success, as it reads nothing back.
      shell.answers = {platform::box::YesChosen};
      view->OnWriteEeprom();
      ASSERT_TRUE(PumpUntilIdle());
      EXPECT_EQ(shell.statuses.back(), (tools::Status{ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));
    } else {
      EXPECT_EQ(ReadBytes(dir / "chip.bin"), data);
      EXPECT_TRUE(shell.differences.empty());
      EXPECT_TRUE(shell.image.Differences().Empty());
      EXPECT_FALSE(tools::PumpUntilBoxes(*view, shell, 3, 200ms));
      EXPECT_EQ(shell.boxes.size(), 2u);  // the two questions only
    }
    view.reset();
    install.reset();
  }
}

TEST_F(ViewTest, BlankCheckSaysHowManyAndWhereAndKeepsTheImage) {
  struct Case {
    std::vector<std::uint32_t> set;  // addresses made other than 0xFF
    ops::OpState state;
    std::vector<std::string> words;
  };
  for (const Case& c : {Case{{}, ops::STATE_BLANK, {"512"}},
                        Case{{0x1F3, 0x1F4, 0x040}, ops::STATE_NOT_BLANK, {"3 ", "0x0040", "0x00"}}}) {
    SCOPED_TRACE(c.set.size());
    Bytes chip(512, 0xFF);
    for (auto a : c.set) chip[a] = 0x00;
    WriteBytes(dir / "chip.bin", chip);
    shell.boxes.clear();
    Start(Chip("24C04"));
    view->OnInitialUpdate();
    view->Dispatcher().Pump();
    shell.image.Replace(Pattern(512, 2));
    shell.statuses.clear();
    ASSERT_TRUE(view->OnCommand(res::ID_BLANK_CHECK));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(shell.statuses.front(), (tools::Status{ops::OPSTATUS_LINK, ops::LINK_PRESENT}));
    EXPECT_EQ(shell.statuses.back(), (tools::Status{ops::OPSTATUS_STATE, c.state}));
    EXPECT_EQ(shell.Shown(), Pattern(512, 2));
    ASSERT_TRUE(tools::PumpUntilBoxes(*view, shell, 1));
    ASSERT_EQ(shell.boxes.size(), 1u);
    for (const std::string& w : c.words) EXPECT_NE(shell.boxes[0].text.find(w), std::string::npos) << shell.boxes[0].text;
    EXPECT_EQ(shell.boxes[0].caption, "Harvel_存储器读写器");
    view.reset();
    install.reset();
  }
}

TEST_F(ViewTest, TheNewChipCommandsAreRefusedWhileAnOperationRuns) {
  Start(Chip("24C128") + ",latency-us=2000");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  shell.statuses.clear();
  view->OnReadEeprom();
  ASSERT_TRUE(view->IsBusy());
  shell.answers = {platform::box::YesChosen};
  EXPECT_TRUE(view->OnCommand(res::ID_WRITE_VERIFY_EEPROM));
  EXPECT_TRUE(view->OnCommand(res::ID_BLANK_CHECK));
  EXPECT_TRUE(shell.boxes.empty());  // not even the question
  ASSERT_TRUE(PumpUntilIdle());
  // One operation ran: the read, with no write and no second start.
  const auto starts = std::count_if(shell.statuses.begin(), shell.statuses.end(), [](const tools::Status& s) {
    return s.first == ops::OPSTATUS_STATE && s.second != ops::STATE_SUCCESS;
  });
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(shell.statuses.back(), (tools::Status{ops::OPSTATUS_STATE, ops::STATE_SUCCESS}));
  EXPECT_TRUE(shell.boxes.empty());
  // Greyed with the device commands while it ran.
  for (int id : {res::ID_WRITE_VERIFY_EEPROM, res::ID_BLANK_CHECK})
    EXPECT_NE(std::find(view::DeviceCommandIds().begin(), view::DeviceCommandIds().end(), id),
              view::DeviceCommandIds().end());
}

// HEX and S-record files load by extension or content, as tavro-cli reads
// them; a part of the chip loads over 0xFF and says how much it gave.
TEST_F(ViewTest, RecordFilesLoadOverFFAndSayHowMuchTheyGave) {
  Start("absent");
  view->OnInitialUpdate();  // 24C04
  view->Dispatcher().Pump();
  struct Case {
    const char* name;
    std::string text;
    Bytes want;     // the image's first bytes; the rest 0xFF
    bool partial;
  };
  Bytes full = Pattern(512, 4);
  const std::string fullHex = dumpfile::FormatDump(full, dumpfile::DumpFormat::IntelHex, 16, "");
  for (const Case& c : {
           Case{"a.hex", ":0400100001020304E2\n:00000001FF\n", {}, true},
           Case{"b.txt", ":0400100001020304E2\n:00000001FF\n", {}, true},  // told by its content
           Case{"c.s19", "S107001001020304DE\nS9030000FC\n", {}, true},
           Case{"d.ihx", fullHex, full, false},
       }) {
    SCOPED_TRACE(c.name);
    shell.boxes.clear();
    const fs::path p = dir / c.name;
    std::ofstream(p, std::ios::binary) << c.text;
    view->LoadDumpFile(p.string());
    Bytes want = c.want;
    if (want.empty()) {
      want.assign(512, 0xFF);
      for (int i = 0; i < 4; ++i) want[0x10 + i] = static_cast<std::uint8_t>(i + 1);
    }
    EXPECT_EQ(shell.Shown(), want);
    EXPECT_EQ(shell.recent.at(0), p.string());
    EXPECT_EQ(shell.title, p.string() + " - Harvel_存储器读写器");
    if (c.partial) {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_NE(shell.boxes[0].text.find(" 4 "), std::string::npos) << shell.boxes[0].text;
      EXPECT_NE(shell.boxes[0].text.find("512"), std::string::npos) << shell.boxes[0].text;
    } else {
      EXPECT_TRUE(shell.boxes.empty());
    }
  }
}

TEST_F(ViewTest, ABadRecordFileIsRefusedNamingItsLineAndChangesNothing) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  shell.image.Replace(Pattern(512, 1));
  shell.title = "before";
  const auto recent = shell.recent;
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  for (const Case& c : {Case{"bad.hex", ":0400100001020304E3\n:00000001FF\n", "line 1"},
                        Case{"past.hex", ":04020000010203040F2\n:00000001FF\n", "line 1"},
                        Case{"cut.s19", "S107001001020304DE\n", "end"}}) {
    SCOPED_TRACE(c.name);
    shell.boxes.clear();
    std::ofstream(dir / c.name, std::ios::binary) << c.text;
    view->LoadDumpFile((dir / c.name).string());
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_NE(shell.boxes[0].text.find(c.name), std::string::npos) << shell.boxes[0].text;
    EXPECT_NE(shell.boxes[0].text.find(c.says), std::string::npos) << shell.boxes[0].text;
    EXPECT_EQ(shell.Shown(), Pattern(512, 1));
    EXPECT_EQ(shell.title, "before");
    EXPECT_EQ(shell.recent, recent);
  }
}

TEST_F(ViewTest, ABinHoldingRecordsIsReadAsTheUserAnswers) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  const std::string text = ":0400100001020304E2\n:00000001FF\n";
  const fs::path p = dir / "records.bin";
  std::ofstream(p, std::ios::binary) << text;
  shell.answers = {platform::box::YesChosen};
  view->LoadDumpFile(p.string());
  ASSERT_GE(shell.boxes.size(), 1u);
  EXPECT_NE(shell.boxes[0].text.find("Intel HEX"), std::string::npos) << shell.boxes[0].text;
  EXPECT_EQ(shell.boxes[0].style & 0x0F, platform::box::YesNo);
  EXPECT_EQ(shell.Shown()[0x10], 0x01);

  shell.boxes.clear();
  shell.answers = {platform::box::NoChosen};
  view->LoadDumpFile(p.string());
  Bytes raw(512, 0xFF);
  std::copy(text.begin(), text.end(), raw.begin());
  EXPECT_EQ(shell.Shown(), raw);  // the raw bytes, as a dump file always was
  EXPECT_EQ(shell.boxes.size(), 1u);
}

// Save writes the format its name gives, atomically; the file reads back
// to the same image, and tavro-cli would read it the same way.
TEST_F(ViewTest, SaveWritesHexAndSRecordsThatLoadBackTheSame) {
  Start("absent");
  view->OnInitialUpdate();
  view->Dispatcher().Pump();
  const Bytes image = Pattern(512, 7);
  for (const char* name : {"out.hex", "out.ihx", "out.srec", "out.S19", "out.mot", "out.bin"}) {
    SCOPED_TRACE(name);
    shell.image.Replace(image);
    const fs::path p = dir / name;
    shell.saveAnswers.push_back(p.string());
    view->OnSaveDump();
    const dumpfile::LoadedInput back = dumpfile::LoadDumpAs(p, 512, std::nullopt);
    ASSERT_TRUE(back.error.empty()) << back.error;
    EXPECT_EQ(back.format, dumpfile::DumpFormatForPath(p));
    EXPECT_EQ(back.bytes, image);
    EXPECT_EQ(shell.recent.at(0), p.string());
    shell.image.Replace(Bytes(512, 0));
    view->LoadDumpFile(p.string());
    EXPECT_EQ(shell.Shown(), image);
    EXPECT_TRUE(shell.boxes.empty());
  }
  EXPECT_EQ(ReadBytes(dir / "out.bin"), image);
  const Bytes text = ReadBytes(dir / "out.hex");
  EXPECT_EQ(text.front(), ':');
}

}  // namespace
}  // namespace tavro::test
