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
// Threads: one thread (the user-interface thread) uses an image; a worker
// gets a copy or a snapshot, never the image itself. Nothing is locked.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavro::image {

class ByteImage {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // A read-only snapshot: it stays valid and unchanged however the image
  // changes afterwards (the image copies its bytes before the next write).
  using Snapshot = std::shared_ptr<const Bytes>;

  // The longest image: lengths and offsets are ints for the editor.
  static constexpr std::size_t kMaxLength = 0x7FFFFFFF;

  enum class ChangeKind {
    Replaced,  // new contents (a load, a read, a chip-type change)
    Inserted,  // count zero bytes before offset
    Written,   // count bytes from offset overwritten; the length is unchanged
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

  // Edited (an insert or a write) since the last Replace or SetModified(false).
  bool IsModified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }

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

  // ---- listeners ---------------------------------------------------------------
  // A listener may read the image; it must not change it.
  ListenerId AddListener(Listener listener);
  void RemoveListener(ListenerId id);

 private:
  void Notify(const Change& change);

  std::shared_ptr<Bytes> m_bytes;
  mutable bool m_shared = false;  // m_bytes was handed out by Share: copy before writing
  std::uint32_t m_capacity = 0;
  bool m_modified = false;
  ListenerId m_nextId = 1;
  std::vector<std::pair<ListenerId, Listener>> m_listeners;
};

}  // namespace tavro::image
