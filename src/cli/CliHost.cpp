// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliHost.h"

#include <algorithm>
#include <utility>

#include "cli/Terminal.h"
#include "ops/ChipSelection.h"
#include "ops/OpStatus.h"

namespace tavro::cli {

// The front end speaks the operations' and the device layer's terms throughout.
using namespace ops;
using namespace device;

CliHost::CliHost(bool progressBar) : m_progressBar(progressBar) {}

void CliHost::SendStatus(const OpStatus& status) { Handle(status); }

void CliHost::PostStatus(const OpStatus& status) { Handle(status); }

// A command-line tool stays silent: the outcome is in its texts and status.
void CliHost::Tone(unsigned, unsigned) {}

// Nothing to enable: the tool runs one operation and ends.
void CliHost::EnableDeviceCommands(bool) {}

int CliHost::GetChipSelection() { return m_selection; }

void CliHost::SetChipSelection(int index) {
  m_selection = (index >= 0 && index < CHIP_TYPE_COUNT) ? index : -1;
}

void CliHost::SetChipType(ChipType type) {
  ops::SelectChipType(type);
  m_image = FreshImage();
}

std::vector<std::uint8_t> CliHost::CopyImage(std::size_t count) {
  std::vector<std::uint8_t> out(count, 0xFF);
  std::copy_n(m_image.begin(), std::min(count, m_image.size()), out.begin());
  return out;
}

void CliHost::ReplaceImage(std::vector<std::uint8_t> bytes) { m_image = std::move(bytes); }

void CliHost::Handle(const OpStatus& status) {
  if (status.kind == OPSTATUS_STATE) {
    const StateRow* row = FindState(status.state);
    if (!row) return;
    if (StartsOperation(*row)) {
      // The state's text labels the line; the range is the status bar's.
      m_label = res::Tr(row->text);
      m_total = ProgressUpper(*row, std::clamp(m_selection, 0, CHIP_TYPE_COUNT - 1)).value_or(-1) + 1;
      m_done = 0;
      m_drawn = -1;
      DrawBar();
    } else {
      EndBar();
    }
  } else if (status.kind == OPSTATUS_STEP) {
    if (!m_label.empty() && status.block >= 0) m_done = std::min(status.block + 1, m_total);
    DrawBar();
  }
}

// Columns a UTF-8 text takes on a terminal: the CJK labels two each.
int DisplayWidth(const std::string& s) {
  int w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;
    w += c >= 0xE0 ? 2 : 1;
  }
  return w;
}

std::string ProgressLine(const char* label, int done, int total, int columns) {
  const int percent = total > 0 ? done * 100 / total : 0;
  char tail[48];
  std::snprintf(tail, sizeof tail, "] %3d%% %d/%d", percent, done, total);
  const std::string head = std::string(label) + " [";
  // One column spare: a line that fills the last column wraps on some terminals.
  int width = std::min(30, columns - 1 - DisplayWidth(head) - DisplayWidth(tail));
  if (width < 4) {
    std::string bare = std::string(label) + (tail + 1);
    if (DisplayWidth(bare) > columns - 1) bare = std::string(tail + 2);
    return bare;
  }
  const int filled = total > 0 ? done * width / total : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(width - filled), '.');
  return head + bar + tail;
}

void CliHost::DrawBar() {
  if (!m_progressBar || m_label.empty() || m_total <= 0) return;
  const int percent = m_done * 100 / m_total;
  if (percent == m_drawn) return;
  m_drawn = percent;
  // The line only grows as the count does: nothing of the last one is left.
  std::fprintf(stderr, "\r%s", ProgressLine(m_label.c_str(), m_done, m_total, TerminalColumns(stderr)).c_str());
  std::fflush(stderr);
}

void CliHost::EndBar() {
  if (m_progressBar && !m_label.empty() && m_drawn >= 0) std::fputc('\n', stderr);
  m_label.clear();
  m_drawn = -1;
}

}  // namespace tavro::cli
