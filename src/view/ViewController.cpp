// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ViewController.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "dumpfile/Compare.h"
#include "dumpfile/DumpFile.h"
#include "dumpfile/DumpFormat.h"
#include "ops/OpStatus.h"
#include "platform/Desktop.h"
#include "res/Resources.h"
#include "view/Commands.h"

namespace tavro::view {
namespace fs = std::filesystem;
namespace {

// Goes through u8string so that the bytes are read as UTF-8 on every platform; a path built from a
// plain std::string would take them in the platform's own narrow encoding.
fs::path ToPath(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string FromPath(const fs::path& p) {
  const auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Opening must not block: only a regular file is opened at all (a FIFO
// would wait for a writer, a device could hang).
// Data bytes a record when saving HEX or S-records, as tavro-cli writes them.
constexpr unsigned kRecordBytes = 16;

// The error_code overload turns a missing or unreachable file into false instead of an exception.
// The file is then really opened, because being a regular file says nothing about the permission
// to read it.
bool CanOpenForReading(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  return static_cast<bool>(in);
}

}  // namespace

ViewController::ViewController(ViewShell& shell, std::function<void()> wake)
    : ViewController(shell, std::move(wake), std::make_unique<ops::WorkerRunner>()) {}

ViewController::ViewController(ViewShell& shell, std::function<void()> wake,
                               std::unique_ptr<ops::WorkerRunner> runner)
    : UiBridge(std::move(wake)), m_shell(shell), m_runner(std::move(runner)) {
  // The listener holds this, so the destructor has to remove it before the object goes.
  m_imageListener = m_shell.Image().AddListener([this](const image::ByteImage::Change& c) { OnImageChange(c); });
}

// The worker is joined before the listener is removed. Both steps use the shell or its image, so
// the shell must outlive the controller.
ViewController::~ViewController() {
  Shutdown();
  m_shell.Image().RemoveListener(m_imageListener);
}

// Can be called more than once; the destructor calls it again after an explicit close. The flag is
// set before anything else, so handlers and posted work that run from here on see it and do
// nothing.
void ViewController::Shutdown() {
  if (m_shutDown) return;
  m_shutDown = true;
  // Joining first could hang: a worker waiting for this thread to answer would never get to its
  // stop while this thread waits for the worker.
  UiBridge::Shutdown();            // wake every sender first ...
  m_runner->RequestStopAndJoin();  // ... then the worker can reach its stop
}

void ViewController::SetRecentFiles(const std::vector<std::string>& paths) {
  m_recent.Assign(paths);
  // The shell gets the list as Assign kept it, not the paths passed in, so its menu matches what
  // PathForCommand will find.
  m_shell.RecentFilesChanged(m_recent.Paths());
}

// ---- handlers ---------------------------------------------------------------

void ViewController::OnInitialUpdate() {
  m_shell.PrepareInitialUpdate();
  // Selects the current type again, which gives the image its capacity and fresh bytes before the
  // identification runs; OnAutoSelect may then change the type.
  SetChipType(ops::g_chipType);
  OnAutoSelect();
  // The start's images are no steps to take back: before them there was none.
  if (!m_started) {
    // Only the first run clears the history. A later one comes from OnFileNew, whose replaced
    // image can be brought back with Undo.
    m_started = true;
    m_shell.Image().ClearHistory();
  }
  ShowHistory();
}

void ViewController::OnFileNew() {
  if (m_workerActive || m_shutDown) return;
  if (!MayDropImage()) return;
  // The title may still carry the "*" of the old image here; OnImageChange redraws it when the
  // edited state changes.
  SetTitleFor(std::nullopt);
  // The fresh image and the one for the identified type are one step.
  image::ByteImage::StepGroup step(m_shell.Image());
  // The step group lives until this function returns, so it covers each image replaced inside this
  // call.
  OnInitialUpdate();
}

// A read replaces the image, so the question about unsaved edits comes before the worker starts;
// HandleImage later replaces the bytes without asking.
void ViewController::OnReadEeprom() {
  if (m_workerActive || m_shutDown) return;
  if (!MayDropImage()) return;
  StartOperation(ops::OpKind::Read);
}
// A verify leaves the image's bytes alone, so there is nothing to confirm, and StartOperation
// makes the busy test itself.
void ViewController::OnVerifyEeprom() { StartOperation(ops::OpKind::Verify); }

bool ViewController::ConfirmWrite() {
  return DeviceBox(res::TEXT_CONFIRM_WRITE, platform::box::YesNo | platform::box::IconInformation) ==
         platform::box::YesChosen;
}

void ViewController::OnWriteEeprom() {
  // Tested ahead of the question so that the user is not asked about a write that could not start.
  // StartOperation tests again once the box is closed.
  if (m_workerActive || m_shutDown) return;
  if (!ConfirmWrite()) return;
  StartOperation(ops::OpKind::Write);
}

void ViewController::OnWriteVerifyEeprom() {
  if (m_workerActive || m_shutDown) return;
  if (!ConfirmWrite()) return;
  StartOperation(ops::OpKind::WriteVerify);
}

void ViewController::OnBlankCheck() { StartOperation(ops::OpKind::BlankCheck); }

void ViewController::OnEraseEeprom() {
  if (m_workerActive || m_shutDown) return;
  if (DeviceBox(res::TEXT_CONFIRM_ERASE, platform::box::YesNo | platform::box::IconInformation) !=
      platform::box::YesChosen)
    return;
  StartOperation(ops::OpKind::Erase);
}

void ViewController::OnAutoSelect() {
  if (m_workerActive || m_shutDown) return;
  if (!MayDropImage()) return;
  // The controller itself is the host that the identification works through, so a type it finds
  // comes back by way of SetChipType.
  ops::AutoSelect(*this);
}

void ViewController::OnSelEndOkChipList() {
  if (m_workerActive || m_shutDown) return;
  // The list already shows the new choice when this runs, while the image is still for the old
  // type.
  if (!MayDropImage()) {
    // Cancelled: the list shows the type the image is for again.
    m_shell.SetChipSelection(ops::g_chipType);
    return;
  }
  // Only the low byte of the selection is kept: 3 stays 3, and -1 would become 255.
  SetChipType(static_cast<ops::ChipType>(m_shell.GetChipSelection() & 0xFF));
}

void ViewController::StartOperation(ops::OpKind kind) {
  if (m_workerActive || m_shutDown) return;
  // The last worker has handed over its end; only its return is left.
  if (m_runner->Running()) m_runner->RequestStopAndJoin();
  // Taken before StartWorker, so the measured time includes what that call does itself, but stored
  // only when a worker started; a refused start leaves the running figures alone.
  const auto start = std::chrono::steady_clock::now();
  // Where a compare found a difference (with a verify's marks), and the
  // boxes of the blank check and the read-back, are shown once the worker
  // has ended (after its final state), so the status texts and tones stay
  // as they are. A verify (or read-back) that matched clears the marks.
  auto onEnd = [this, kind](const ops::WorkerReport& report) {
    // A write with read-back counts as a compare too, so its success also removes marks left by an
    // earlier verify.
    if ((kind == ops::OpKind::Verify || kind == ops::OpKind::WriteVerify) &&
        report.outcome == ops::WorkerOutcome::Success) {
      // Posted work may run after Shutdown, so the flag is tested when it runs and not when it is
      // posted.
      Dispatcher().Post([this] {
        if (!m_shutDown) m_shell.Image().ClearDifferences();
      });
    }
    // Without a difference and without chip bytes ShowReport would have nothing to show, so
    // nothing is posted.
    if (!report.difference && report.chip.empty()) return;
    // The report is captured by value, because the reference is good only during this callback
    // while the posted work runs later.
    Dispatcher().Post([this, kind, report] {
      // If another operation has started by the time this runs, the old report is dropped and does
      // not move the caret or open a box in the middle of it.
      if (!m_shutDown && !m_workerActive) ShowReport(kind, report);
    });
  };
  const ops::StartReport rep = ops::StartWorker(*this, *m_runner, kind, onEnd, /*wholeChip=*/true);
  if (rep.result == ops::StartResult::Started) {
    // What the worker sends is handled on this thread through the dispatcher, so these fields are
    // set before HandleStatus or HandleDeviceCommands sees its messages.
    m_opStart = start;
    m_workerActive = true;
    m_shell.SetBusy(true);
    // Undo and Redo depend on m_workerActive as well as on the image, and no image change
    // announces this one.
    ShowHistory();
  } else if (rep.result == ops::StartResult::CheckRefused) {
    ShowRefusal(rep.check);
  }
}

void ViewController::ShowReport(ops::OpKind kind, const ops::WorkerReport& report) {
  if (report.difference) {
    const ops::VerifyDifference& d = *report.difference;
    if ((kind == ops::OpKind::Verify || kind == ops::OpKind::WriteVerify) && !report.chip.empty()) {
      // The marks must be set first, since the summary counts the bytes and ranges from the
      // image's marks and not from the report.
      m_shell.Image().MarkDifferences(report.chip);
      ShowDifferenceSummary(res::Tr(res::TEXT_STATE_FAILURE) + ": ");
    }
    // The caret moves before the box opens, so the differing byte is already in view while the box
    // is read.
    m_shell.ShowDifference(d.address);
    if (kind == ops::OpKind::WriteVerify)
      DeviceBox(FillIn(res::Tr(res::TEXT_READ_BACK_DIFFERS), {HexNumber(d.address, 4), HexNumber(d.expected, 2),
                                                             HexNumber(d.found, 2)}),
                platform::box::Ok | platform::box::IconWarning);
  }
  if (kind == ops::OpKind::BlankCheck && !report.chip.empty()) {
    const dumpfile::BlankCheck b = dumpfile::CheckBlank(report.chip);
    // An unset first means that no byte other than 0xFF was found; only the other branch may
    // dereference it.
    if (!b.first)
      DeviceBox(FillIn(res::Tr(res::TEXT_BLANK_BOX), {std::to_string(report.chip.size())}),
                platform::box::Ok | platform::box::IconInformation);
    else
      DeviceBox(FillIn(res::Tr(res::TEXT_NOT_BLANK_BOX),
                       {std::to_string(b.notBlank), HexNumber(*b.first, 4), HexNumber(b.firstValue, 2)}),
                platform::box::Ok | platform::box::IconWarning);
  }
}

void ViewController::ShowRefusal(const ops::CheckResult& check) {
  std::string_view text;
  switch (check.verdict) {
    case ops::CheckVerdict::HardwareError: text = res::TEXT_HARDWARE_ERROR_BOX; break;
    case ops::CheckVerdict::NotRecognised: text = res::TEXT_NOT_RECOGNISED_BOX; break;
    case ops::CheckVerdict::WrongChip: text = res::TEXT_WRONG_CHIP_BOX; break;
    default: return;  // absent or a failed transfer: the status bar says so
  }
  // The text is still a resource text here; this overload translates it.
  DeviceBox(text, platform::box::Ok | platform::box::IconWarning);
}

int ViewController::DeviceBox(std::string_view text, unsigned style) {
  // For texts that are still to be translated. A text already translated and filled in is a
  // std::string and picks the other overload, so it is not looked up a second time.
  return DeviceBox(res::Tr(text), style);
}

int ViewController::DeviceBox(const std::string& shown, unsigned style) {
  return m_shell.ShowMessageBox(shown, res::Tr(res::TEXT_DEVICE_BOX_CAPTION), style);
}

void ViewController::OnOpenDump() {
  if (m_workerActive || m_shutDown) return;
  // Asked before the file dialog, so a cancel here opens no dialog, and a cancelled dialog
  // afterwards leaves the image as it was.
  if (!MayDropImage()) return;
  const auto path = m_shell.AskOpenPath();
  if (path) LoadDumpFile(*path);
}

void ViewController::OnOpenRecent(int command) {
  if (m_workerActive || m_shutDown) return;
  const auto path = m_recent.PathForCommand(command);
  // The entry is looked up first, so a command for an empty place ends without asking about
  // unsaved edits.
  if (!path || !MayDropImage()) return;
  LoadDumpFile(*path);
}

// Does not ask about an edited image: OnOpenDump and OnOpenRecent have done so, and any other
// caller has to call MayDropImage first.
void ViewController::LoadDumpFile(std::string path) {
  if (m_workerActive || m_shutDown) return;
  std::error_code ec;
  fs::path p = ToPath(path);
  const fs::path abs = fs::absolute(p, ec);
  // Different spellings of one file thus share one recent entry: "/a/b/../c.bin" becomes
  // "/a/c.bin". This works on the text alone and follows no symbolic links. If absolute() fails,
  // the path is used as given.
  if (!ec) p = abs.lexically_normal();
  const std::string full = FromPath(p);
  // Tested before the loader sees the path, and before the image, the title or the recent list is
  // touched.
  if (!CanOpenForReading(p)) {
    AppBox(res::Tr(res::TEXT_FILE_MISSING), platform::box::Ok);
    return;
  }
  image::ByteImage& image = m_shell.Image();
  // Read as the command-line tool reads FILE: the name's extension, else the
  // content. A .bin holding records is the user's to decide: the records,
  // or its raw bytes as a dump file always was.
  dumpfile::LoadedInput dump = dumpfile::LoadDumpAs(p, image.Capacity(), std::nullopt);
  // Set when the content looks like records although the name did not say so. The answer fixes the
  // format for a second load, whose result replaces the first one completely.
  if (dump.looksLike) {
    const std::string kind = *dump.looksLike == dumpfile::DumpFormat::IntelHex ? "Intel HEX" : "S-record";
    const bool records = AppBox(FillIn(res::Tr(res::TEXT_FILE_LOOKS_LIKE_RECORDS), {kind}),
                                platform::box::YesNo | platform::box::IconQuestion) == platform::box::YesChosen;
    dump = dumpfile::LoadDumpAs(p, image.Capacity(), records ? *dump.looksLike : dumpfile::DumpFormat::Binary);
  }
  // Taken after the possible second load, so a file the user chose to read raw counts as raw from
  // here on.
  const bool records = dump.format != dumpfile::DumpFormat::Binary;
  // A record file refused (its name and line in the box) changes nothing.
  if (records && !dump.error.empty()) {
    AppBox(res::Tr(res::TEXT_READ_FAILED) + ":\n" + dump.error, platform::box::Ok);
    return;
  }
  // Stands between the two error tests on purpose: a refused record file has returned already,
  // while a raw file that fails to read still enters the list.
  AddRecent(full);
  if (!dump.error.empty()) {
    AppBox(res::Tr(res::TEXT_READ_FAILED) + ":\n" + dump.error, platform::box::Ok);
    return;
  }
  // Only a notice; the load goes on with the bytes that were read.
  if (dump.longer) AppBox(res::Tr(res::TEXT_FILE_TOO_LONG), platform::box::Ok);
  if (records) {
    // Counts the bytes that the records really supplied. With 100 of 256 given, the box names both
    // numbers, so the user knows that the rest did not come from the file.
    const auto given = static_cast<std::size_t>(std::count(dump.given.begin(), dump.given.end(), true));
    if (given < image.Capacity())
      AppBox(FillIn(res::Tr(res::TEXT_FILE_PARTIAL), {std::to_string(given), std::to_string(image.Capacity())}),
             platform::box::Ok | platform::box::IconInformation);
  }
  // The image is replaced before the title is set, because ShowTitle asks the image whether it is
  // edited.
  image.Replace(std::move(dump.bytes));
  SetTitleFor(full);
}

void ViewController::OnSaveDump() { SaveDump(); }

bool ViewController::SaveDump(bool evenWhileBusy) {
  // MayDropImage passes evenWhileBusy, since the window can be closed during an operation and the
  // edits must still be savable then. The save command itself is refused while busy.
  if ((m_workerActive && !evenWhileBusy) || m_shutDown) return false;
  const auto chosen = m_shell.AskSavePath();
  if (!chosen) return false;
  bool appended = false;
  // A name typed as "dump" becomes "dump.bin" and sets appended; that changed name is one the
  // dialog never checked.
  std::string target = WithDumpExtension(*chosen, &appended);
  std::error_code ec;
  fs::path p = ToPath(target);
  const fs::path abs = fs::absolute(p, ec);
  if (!ec) p = abs.lexically_normal();
  target = FromPath(p);
  // The dialog asked about the name typed; the name with ".bin" is asked here.
  if (appended && fs::exists(p, ec)) {
    if (AppBox(target + "\n" + res::Tr(res::TEXT_OVERWRITE),
               platform::box::YesNo | platform::box::IconQuestion) != platform::box::YesChosen)
      return false;
  }
  // Copy is asked for the full capacity, so the file covers the whole chip. The remainder in the
  // table lookup keeps the index inside the chip table whatever the type's value is.
  image::ByteImage& image = m_shell.Image();
  // The format the name gives (the dialog's filter gave a name typed bare
  // its extension); raw bytes for any other.
  const std::string err =
      dumpfile::WriteDumpAtomic(p, image.Copy(image.Capacity()), dumpfile::DumpFormatForPath(p), kRecordBytes,
                                device::ChipTable[ops::g_chipType % device::CHIP_TYPE_COUNT].name);
  // A failed write returns before the edited flag is cleared, so the user is asked again before
  // the image can go.
  if (!err.empty()) {
    AppBox(res::Tr(res::TEXT_SAVE_FAILED) + ":\n" + err, platform::box::Ok);
    return false;
  }
  // Cleared before the title is set, so the new title comes without the "*".
  image.SetModified(false);
  AddRecent(target);
  SetTitleFor(target);
  return true;
}

// ---- an edited image, the title -------------------------------------------------

bool ViewController::MayDropImage() {
  // After Shutdown nothing may hold up the closing, and no box may be opened on the shell.
  if (m_shutDown || !m_shell.Image().IsModified()) return true;
  switch (AppBox(res::Tr(res::TEXT_ASK_SAVE_CHANGES), platform::box::SaveDiscardCancel | platform::box::IconQuestion)) {
    // Choosing to save is not enough: if the file dialog is cancelled or the write fails, SaveDump
    // returns false and the image stays.
    case platform::box::YesChosen: return SaveDump(true);
    case platform::box::NoChosen: return true;
    // Any answer other than the two above, such as Cancel, keeps the image.
    default: return false;
  }
}

bool ViewController::QueryClose() { return MayDropImage(); }

void ViewController::SetTitleFor(std::optional<std::string> path) {
  m_titlePath = std::move(path);
  ShowTitle();
}

void ViewController::ShowTitle() {
  // Remembers which form the title shows, so that OnImageChange can tell whether the "*" has to
  // come or go.
  m_titleModified = m_shell.Image().IsModified();
  m_shell.SetTitle((m_titleModified ? "*" : "") + MainTitle(m_titlePath));
}

void ViewController::OnImageChange(const image::ByteImage::Change& change) {
  // New difference marks alter neither the bytes nor the undo steps, so title and history need no
  // update.
  if (m_shutDown || change.kind == image::ByteImage::ChangeKind::Marked) return;
  // Typing may report many changes, but the window title is set again only when the edited state
  // flips.
  if (m_shell.Image().IsModified() != m_titleModified) ShowTitle();
  ShowHistory();
}

void ViewController::ShowHistory() {
  const image::ByteImage& image = m_shell.Image();
  // Both are off while a worker runs, whatever the image's history holds, so the state must be
  // shown again at the start and the end of an operation.
  const std::pair<bool, bool> state{!m_workerActive && image.CanUndo(), !m_workerActive && image.CanRedo()};
  // m_historyShown is empty at first and equals no pair, so the first call always reaches the
  // shell; after that only a real change does.
  if (m_historyShown == state) return;
  m_historyShown = state;
  m_shell.EnableHistory(state.first, state.second);
}

// ---- the Edit menu ----------------------------------------------------------------

void ViewController::OnUndo() {
  if (m_workerActive || m_shutDown) return;
  // Title and menu state need no call here: the image reports the change to OnImageChange.
  m_shell.Image().Undo();
}

void ViewController::OnRedo() {
  if (m_workerActive || m_shutDown) return;
  m_shell.Image().Redo();
}

void ViewController::OnGoTo() {
  if (m_workerActive || m_shutDown) return;
  const int length = m_shell.Image().Length();
  if (length <= 0) return;
  // Reuses the call that puts the caret on a difference; no marks are involved.
  if (const auto offset = m_shell.AskGoTo(length)) m_shell.ShowDifference(static_cast<std::uint32_t>(*offset));
}

void ViewController::OnFind() {
  if (m_workerActive || m_shutDown) return;
  const auto query = m_shell.AskFind(m_findQuery);
  if (!query) return;
  // Kept before it is parsed, so the dialog offers the last text again next time.
  m_findQuery = *query;
  m_findPattern = ParseFind(*query).pattern;
  // The first search goes forward from the current position. The pattern is set here, so
  // OnFindNext does not come back to this dialog.
  if (m_findPattern) OnFindNext(true);
}

void ViewController::OnFindNext(bool forward) {
  if (m_workerActive || m_shutDown) return;
  // Find next without an earlier search opens the dialog, which starts the search itself; going on
  // here would search twice.
  if (!m_findPattern) {
    OnFind();
    return;
  }
  const image::ByteImage& image = m_shell.Image();
  // From the byte after the match or caret forward, or before it backward.
  const int sel = m_shell.SelectionStart();
  // A match is shown as a selection, so its start is where the last search ended; without one the
  // caret serves.
  const int at = sel >= 0 ? sel : m_shell.CaretOffset();
  // With a selection starting at 16 the search goes on from 17, or back from 15, so the same match
  // is not found again. With only a caret at 16, forward starts at 16 itself and a match right
  // there counts. Backward from 0 passes -1 on to FindPattern.
  const int from = forward ? (sel >= 0 ? at + 1 : at) : at - 1;
  bool wrapped = false;
  const auto found = image::FindPattern(image.Data(), image.Length(), *m_findPattern, from, forward, &wrapped);
  if (!found) {
    m_shell.ShowNote(res::FillIn(res::Tr(res::TEXT_NOT_FOUND), {m_findQuery.text}));
    return;
  }
  m_shell.SelectBytes(found->start, found->end);
  // Without a wrap the pane's own text is put back, so an old "not found" or wrap note does not
  // stay beside a fresh match.
  m_shell.ShowNote(wrapped ? res::Tr(forward ? res::TEXT_WRAPPED_TO_START : res::TEXT_WRAPPED_TO_END)
                           : res::Tr(res::String(res::ID_INDICATOR_STATUS)));
}

void ViewController::OnNextDifference(bool forward) {
  if (m_workerActive || m_shutDown) return;
  const image::DiffMarks& marks = m_shell.Image().Differences();
  bool wrapped = false;
  // Starts from the caret, which ShowDifference moves to each range found, so repeated calls walk
  // from range to range.
  const auto range = marks.Next(m_shell.CaretOffset(), forward, &wrapped);
  if (!range) {
    m_shell.ShowNote(res::Tr(res::TEXT_NO_DIFFERENCES));
    return;
  }
  m_shell.ShowDifference(static_cast<std::uint32_t>(range->start));
  // Both notes go to the same status pane, so a wrap takes the place of the summary.
  if (wrapped)
    m_shell.ShowNote(res::Tr(forward ? res::TEXT_WRAPPED_TO_START : res::TEXT_WRAPPED_TO_END));
  else
    ShowDifferenceSummary();
}

void ViewController::ShowDifferenceSummary(const std::string& verdict) {
  const image::DiffMarks& marks = m_shell.Image().Differences();
  m_shell.ShowNote(verdict + res::FillIn(res::Tr(res::TEXT_DIFF_SUMMARY),
                               {std::to_string(marks.ByteCount()), std::to_string(marks.RangeCount())}));
}

// True means that the number belongs to the view, not that anything was done: a command refused
// while a worker runs also returns true.
bool ViewController::OnCommand(int command) {
  switch (command) {
    case res::ID_READ_EEPROM: OnReadEeprom(); return true;
    case res::ID_WRITE_EEPROM: OnWriteEeprom(); return true;
    case res::ID_VERIFY_EEPROM: OnVerifyEeprom(); return true;
    case res::ID_ERASE_EEPROM: OnEraseEeprom(); return true;
    case res::ID_WRITE_VERIFY_EEPROM: OnWriteVerifyEeprom(); return true;
    case res::ID_BLANK_CHECK: OnBlankCheck(); return true;
    case res::ID_FILE_OPEN: OnOpenDump(); return true;
    case res::ID_FILE_SAVE_AS: OnSaveDump(); return true;
    case res::ID_FILE_SAVE: OnFileSave(); return true;
    case res::ID_FILE_NEW: OnFileNew(); return true;
    case res::IDC_AUTOSELECT: OnAutoSelect(); return true;
    case res::IDC_CHIPLIST: OnSelEndOkChipList(); return true;
    case res::ID_EDIT_UNDO: OnUndo(); return true;
    case res::ID_EDIT_REDO: OnRedo(); return true;
    case res::ID_EDIT_GOTO: OnGoTo(); return true;
    case res::ID_EDIT_FIND: OnFind(); return true;
    case res::ID_EDIT_FIND_NEXT: OnFindNext(true); return true;
    case res::ID_EDIT_FIND_PREV: OnFindNext(false); return true;
    case res::ID_NEXT_DIFFERENCE: OnNextDifference(true); return true;
    case res::ID_PREV_DIFFERENCE: OnNextDifference(false); return true;
    default: break;
  }
  // Covers the whole range, so the command of an empty place counts as handled too; OnOpenRecent
  // then does nothing.
  if (command >= res::ID_FILE_MRU_FIRST && command <= res::ID_FILE_MRU_LAST) {
    OnOpenRecent(command);
    return true;
  }
  return false;
}

void ViewController::AddRecent(const std::string& path) {
  m_recent.Add(path);
  m_shell.RecentFilesChanged(m_recent.Paths());
}

int ViewController::AppBox(const std::string& text, unsigned style) {
  // Boxes of the application carry its name; a plain OK box gets the
  // exclamation icon.
  if ((style & 0xF0) == 0 && (style & 0x0F) == platform::box::Ok) style |= platform::box::IconWarning;
  // The name is passed as it is, while the text has to be translated by the caller.
  return m_shell.ShowMessageBox(text, std::string(res::TEXT_APP_NAME), style);
}

// ---- the command state ------------------------------------------------------

void ViewController::HandleDeviceCommands(bool enable, bool fromWorker) {
  if (m_shutDown) return;
  const bool wasBusy = m_workerActive;
  if (fromWorker && enable && m_workerActive) m_workerActive = false;
  // Auto-select on this thread never re-enables what a running worker holds.
  m_shell.EnableDeviceCommands(enable && !m_workerActive);
  // The busy state and the history are sent on only when the flag really changed, so auto-select's
  // calls do not disturb them.
  if (wasBusy != m_workerActive) {
    m_shell.SetBusy(m_workerActive);
    ShowHistory();
  }
}

// ---- OpsHost and ops::UiBridge ------------------------------------------------

void ViewController::HandleStatus(const ops::OpStatus& status) {
  if (m_shutDown) return;
  // An operation's time is what the user waits for its verdict: up to the
  // final state, before that state's tone.
  const ops::StateRow* row = status.kind == ops::OPSTATUS_STATE ? ops::FindState(status.state) : nullptr;
  // States that start an operation are left out, and so are statuses that are no state at all, for
  // which row is null. Measuring ahead of OnOpStatus keeps the shell's handling out of the time.
  if (m_workerActive && row && !ops::StartsOperation(*row)) {
    m_lastOpMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now() - m_opStart)
                         .count();
  }
  m_shell.OnOpStatus(status);
}

void ViewController::HandleImage(std::vector<std::uint8_t> bytes) { m_shell.Image().Replace(std::move(bytes)); }

// Goes straight to the shell on the calling thread and not through the dispatcher, so a worker's
// tone blocks the worker and not the window.
void ViewController::Tone(unsigned hz, unsigned ms) { m_shell.Tone(hz, ms); }

int ViewController::GetChipSelection() { return m_shell.GetChipSelection(); }
void ViewController::SetChipSelection(int index) { m_shell.SetChipSelection(index); }

void ViewController::SetChipType(device::ChipType type) {
  // The order matters: the capacity and the fresh image below are those of the type selected here,
  // and the image needs its new capacity before the bytes go in. Unsaved edits are not asked
  // about, so that is up to the callers.
  ops::SelectChipType(type);
  image::ByteImage& image = m_shell.Image();
  image.SetCapacity(ops::g_chipCapacity);
  image.Replace(ops::FreshImage());
}

std::vector<std::uint8_t> ViewController::CopyImage(std::size_t count) { return m_shell.Image().Copy(count); }

}  // namespace tavro::view
