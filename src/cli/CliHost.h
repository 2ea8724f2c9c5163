// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command-line front end of the operations: notifications become a
// progress bar on stderr (only on a terminal) and the outcome texts.
//
// Threads: the main thread starts an operation and then only waits for its
// end (Dispatcher().WaitAndPump until the worker posts that it has ended), so
// the worker's calls are handled right on the worker's thread: a progress
// step costs no hand-off between threads. Nothing else touches this host
// while a worker runs; the main thread reads the image after the end.

#include <cstdio>
#include <string>
#include <vector>

#include "ops/OpsHost.h"
#include "ops/StatusDispatcher.h"

namespace tavro::cli {

// One progress line that fits columns terminal columns.
std::string ProgressLine(const char* label, int done, int total, int columns);

class CliHost : public ops::OpsHost {
 public:
  explicit CliHost(bool progressBar);

  void SendStatus(const ops::OpStatus& status) override;
  void PostStatus(const ops::OpStatus& status) override;
  void Tone(unsigned hz, unsigned ms) override;
  void EnableDeviceCommands(bool enable) override;
  int GetChipSelection() override;
  void SetChipSelection(int index) override;
  void SetChipType(ops::ChipType type) override;
  std::vector<std::uint8_t> CopyImage(std::size_t count) override;
  void ReplaceImage(std::vector<std::uint8_t> bytes) override;

  ops::StatusDispatcher& Dispatcher() { return m_dispatcher; }

  // Main thread only.
  std::vector<std::uint8_t>& Image() { return m_image; }
  // Blocks the running (or stopped) operation has completed; read once its
  // worker has been joined.
  int StepsDone() const { return m_done; }

 private:
  void Handle(const ops::OpStatus& status);
  void DrawBar();
  void EndBar();

  ops::StatusDispatcher m_dispatcher;
  const bool m_progressBar;
  std::vector<std::uint8_t> m_image;
  int m_selection = 1;
  // Progress of the running operation.
  std::string m_label;  // empty: no operation under way
  int m_done = 0;
  int m_total = 0;
  int m_drawn = -1;  // percentage last drawn
};

}  // namespace tavro::cli
