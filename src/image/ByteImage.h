// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ByteImage: the EEPROM image the program works on — its bytes and length,
// the capacity of the chip it is for, and whether it was edited since it was
// last replaced or saved. The view owns one; the hex editor shows and edits
// it; the operations take a copy of it when a worker starts and replace it
// when a read ends. Whoever changes it, every listener hears of the change
// once, after it was made.
//
// The operations use the first Capacity() bytes; loads, reads and a chip-type
// change give exactly that many and edits only grow the image, so it is at
// least that long whenever an operation or a save takes it.
//
// Every change is also one step of the undo history (a group of changes made
// inside one StepGroup is one step), so Undo and Redo can take back and
// replay edits and replacements alike. The history is bounded: at most
// kMaxSteps steps and kMaxHistoryBytes of kept bytes (a replacement keeps
// the old image, a write the bytes before and after); the oldest steps go
// first. The image also keeps the marks of the last verify (DiffMarks): a
// change at a byte unmarks it, a replacement unmarks all.
//
// Threads: one thread (the user-interface thread) uses an image; a worker
// gets a copy or a snapshot, never the image itself. Nothing is locked.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "image/DiffMarks.h"

namespace tavro::image {

class ByteImage {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // A read-only snapshot: it stays valid and unchanged however the image
  // changes afterwards (the image copies its bytes before the next write).
  using Snapshot = std::shared_ptr<const Bytes>;

  // The longest image: lengths and offsets are ints for the editor.
  static constexpr std::size_t kMaxLength = 0x7FFFFFFF;
  // The undo history's bounds.
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kMaxHistoryBytes = 4u << 20;

  enum class ChangeKind {
    Replaced,  // new contents (a load, a read, a chip-type change)
    Inserted,  // count zero bytes before offset
    Written,   // count bytes from offset overwritten; the length is unchanged
    Removed,   // count bytes from offset taken out (an insert undone)
    Marked,    // the difference marks changed; the bytes did not
  };
  struct Change {
    ChangeKind kind = ChangeKind::Replaced;
    int offset = 0;
    int count = 0;  // Replaced: the new length
  };
  using Listener = std::function<void(const Change&)>;
  using ListenerId = int;

  // 512 zero bytes, capacity 0: what a hex editor shows before the first
  // chip type is chosen. Empty when even that cannot be had.
  ByteImage();
  explicit ByteImage(Bytes bytes);
  ByteImage(const ByteImage&) = delete;
  ByteImage& operator=(const ByteImage&) = delete;

  // ---- reading ---------------------------------------------------------------
  int Length() const { return static_cast<int>(m_bytes->size()); }
  const std::uint8_t* Data() const { return m_bytes->data(); }
  std::uint8_t operator[](int offset) const { return (*m_bytes)[static_cast<std::size_t>(offset)]; }
  // The whole image without copying it.
  Snapshot Share() const;
  // The first count bytes, 0xFF (the erased value) past the image's end.
  Bytes Copy(std::size_t count) const;

  // The chip's size in bytes: what an operation or a save takes.
  std::uint32_t Capacity() const { return m_capacity; }
  void SetCapacity(std::uint32_t capacity) { m_capacity = capacity; }

  // Edited since the last Replace or SetModified(false): undoing back to
  // that point makes it unmodified again, and undoing a Replace modified.
  bool IsModified() const { return m_clean != static_cast<long long>(m_undo.size()); }
  void SetModified(bool modified) { m_clean = modified ? -1 : static_cast<long long>(m_undo.size()); }

  // ---- changing ----------------------------------------------------------------
  // Each returns false, changing nothing and telling no one, when the bytes
  // cannot be had (longer than kMaxLength, out of memory) or the range is bad.
  // New contents, not modified.
  bool Replace(Bytes bytes);
  bool Replace(const std::uint8_t* src, std::size_t size);
  // count zero bytes before offset (0 <= offset <= Length()).
  bool Insert(int offset, int count);
  // Overwrites count bytes from offset; the range lies inside the image.
  bool Write(int offset, const std::uint8_t* src, int count);

  // ---- undo and redo -------------------------------------------------------------
  bool CanUndo() const { return !m_undo.empty() && m_groupDepth == 0; }
  bool CanRedo() const { return !m_redo.empty() && m_groupDepth == 0; }
  // Takes back (replays) the last step, each of its changes told as made;
  // false when there is none or a group is open.
  bool Undo();
  bool Redo();
  void ClearHistory();
  // The bytes the history keeps now (what kMaxHistoryBytes bounds).
  std::size_t HistoryBytes() const { return m_historyBytes; }
  std::size_t UndoSteps() const { return m_undo.size(); }
  // While one lives, the image's changes make one step (a paste: its insert
  // and its write).
  class StepGroup {
   public:
    explicit StepGroup(ByteImage& image) : m_image(image) { ++m_image.m_groupDepth; }
    ~StepGroup() {
      if (--m_image.m_groupDepth == 0) m_image.m_groupHasStep = false;
    }
    StepGroup(const StepGroup&) = delete;
    StepGroup& operator=(const StepGroup&) = delete;

   private:
    ByteImage& m_image;
  };

  // ---- the last verify's differences ------------------------------------------
  const DiffMarks& Differences() const { return m_marks; }
  // Marks where the image differs from chip (a verify's bytes); an empty or
  // equal chip clears the marks. Told as Marked.
  void MarkDifferences(std::vector<std::uint8_t> chip);
  void ClearDifferences();

  // ---- listeners ---------------------------------------------------------------
  // A listener may read the image; it must not change it.
  ListenerId AddListener(Listener listener);
  void RemoveListener(ListenerId id);

 private:
  // One change as the history keeps it.
  struct Record {
    ChangeKind kind = ChangeKind::Written;
    int offset = 0;
    int count = 0;
    Bytes before, after;             // Written
    std::shared_ptr<Bytes> block;    // Replaced: the other image
    std::size_t Cost() const { return before.size() + after.size() + (block ? block->size() : 0) + 64; }
  };
  using Step = std::vector<Record>;

  void Notify(const Change& change);
  void AddRecord(Record record);
  void Trim();
  bool Apply(Record& record, bool undo);
  bool WriteRaw(int offset, const std::uint8_t* src, int count);
  bool RemoveRaw(int offset, int count);
  bool InsertRaw(int offset, int count);
  void Install(std::shared_ptr<Bytes> block);
  static std::size_t StepCost(const Step& step);

  std::shared_ptr<Bytes> m_bytes;
  mutable bool m_shared = false;  // m_bytes was handed out by Share: copy before writing
  std::uint32_t m_capacity = 0;
  std::deque<Step> m_undo, m_redo;
  std::size_t m_historyBytes = 0;
  long long m_clean = 0;  // the undo depth that is unmodified; -1: none
  int m_groupDepth = 0;
  bool m_groupHasStep = false;
  bool m_replaying = false;
  DiffMarks m_marks;
  ListenerId m_nextId = 1;
  std::vector<std::pair<ListenerId, Listener>> m_listeners;
};

}  // namespace tavro::image
