// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fault matrix: every fault of the simulated programmer that the four
// operations are run against, as one table. tests/ops/FaultMatrixTest.cpp
// runs each row with each operation through the operations library,
// tests/cli/CliTest.cpp (CliFaultMatrix) through the tavro-cli binary. A new
// fault is one more row here; both then run it.
//
// A transfer fault strikes a position of the whole run as a front end makes
// it: the transfers before the worker (identification, the check), the
// worker's chip report, then one transfer per block.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tavro::test::faults {

enum class Op { Read, Verify, Write, Erase };
inline constexpr Op kOps[] = {Op::Read, Op::Verify, Op::Write, Op::Erase};
inline const char* OpName(Op op) {
  switch (op) {
    case Op::Read: return "read";
    case Op::Verify: return "verify";
    case Op::Write: return "write";
    case Op::Erase: return "erase";
  }
  return "?";
}

enum class Fault { FailAt, UnplugAt, Ident };
enum class At { First, ChipReport, Middle, Last };
// How the run must end.
enum class Verdict { TransferFailed, HardwareError, NotRecognised };

struct FaultRow {
  const char* name;
  Fault fault;
  At at;         // FailAt, UnplugAt: the transfer struck
  int ident;     // Ident: the code identification answers
  Verdict verdict;
};

inline const std::vector<FaultRow>& Rows() {
  static const std::vector<FaultRow> rows{
      {"FailFirst", Fault::FailAt, At::First, 0, Verdict::TransferFailed},
      {"FailChipReport", Fault::FailAt, At::ChipReport, 0, Verdict::TransferFailed},
      {"FailMiddle", Fault::FailAt, At::Middle, 0, Verdict::TransferFailed},
      {"FailLast", Fault::FailAt, At::Last, 0, Verdict::TransferFailed},
      {"UnplugFirst", Fault::UnplugAt, At::First, 0, Verdict::TransferFailed},
      {"UnplugChipReport", Fault::UnplugAt, At::ChipReport, 0, Verdict::TransferFailed},
      {"UnplugMiddle", Fault::UnplugAt, At::Middle, 0, Verdict::TransferFailed},
      {"UnplugLast", Fault::UnplugAt, At::Last, 0, Verdict::TransferFailed},
      {"Ident0", Fault::Ident, At::First, 0x00, Verdict::HardwareError},
      {"Ident8", Fault::Ident, At::First, 0x08, Verdict::NotRecognised},
      {"Ident0x80", Fault::Ident, At::First, 0x80, Verdict::NotRecognised},
      {"Ident0xFF", Fault::Ident, At::First, 0xFF, Verdict::NotRecognised},
  };
  return rows;
}

// The transfers of one run: `before` precede the worker's chip report, then
// `blocks` block transfers follow it.
struct Layout {
  int before = 0;
  int blocks = 0;
};

inline int BlockCount(Op op, std::uint32_t capacity) {
  return static_cast<int>(op == Op::Read || op == Op::Verify ? capacity / 16 : capacity / 64);
}

// The transfer (from 1) a transfer fault strikes.
inline std::uint64_t StruckTransfer(At at, const Layout& l) {
  switch (at) {
    case At::First: return 1;
    case At::ChipReport: return static_cast<std::uint64_t>(l.before + 1);
    case At::Middle: return static_cast<std::uint64_t>(l.before + 1 + l.blocks / 2 + 1);
    case At::Last: return static_cast<std::uint64_t>(l.before + 1 + l.blocks);
  }
  return 1;
}

// The simulator's option for the row ("" for none), to append to its text.
inline std::string SimOption(const FaultRow& r, const Layout& l) {
  switch (r.fault) {
    case Fault::FailAt: return ",fail-at=" + std::to_string(StruckTransfer(r.at, l));
    case Fault::UnplugAt: return ",unplug-at=" + std::to_string(StruckTransfer(r.at, l));
    case Fault::Ident: return ",ident=" + std::to_string(r.ident);
  }
  return "";
}

// Whether the worker ran at all (the fault came after the check).
inline bool WorkerRuns(const FaultRow& r, const Layout& l) {
  return r.fault != Fault::Ident && StruckTransfer(r.at, l) > static_cast<std::uint64_t>(l.before);
}

// Blocks done before the fault: a write or an erase has changed exactly
// these on the chip, in order from block 0.
inline int BlocksDone(const FaultRow& r, const Layout& l) {
  if (!WorkerRuns(r, l)) return 0;
  const auto t = static_cast<int>(StruckTransfer(r.at, l));
  return t <= l.before + 1 ? 0 : t - l.before - 2;
}

// The chip's bytes after the run, from its bytes before and the image.
inline std::vector<std::uint8_t> ChipAfter(Op op, const FaultRow& r, const Layout& l,
                                           const std::vector<std::uint8_t>& before,
                                           const std::vector<std::uint8_t>& image) {
  std::vector<std::uint8_t> chip = before;
  if (op != Op::Write && op != Op::Erase) return chip;
  const std::size_t done = static_cast<std::size_t>(BlocksDone(r, l)) * 64;
  for (std::size_t i = 0; i < done && i < chip.size(); ++i) chip[i] = op == Op::Write ? image[i] : 0xFF;
  return chip;
}

struct Case {
  Op op;
  FaultRow row;
};

inline std::vector<Case> Cases() {
  std::vector<Case> v;
  for (Op op : kOps)
    for (const FaultRow& r : Rows()) v.push_back({op, r});
  return v;
}

inline std::string CaseName(const Case& c) {
  std::string op = OpName(c.op);
  op[0] = static_cast<char>(op[0] - 'a' + 'A');
  return op + c.row.name;
}

inline void PrintTo(const Case& c, std::ostream* os) { *os << CaseName(c); }

}  // namespace tavro::test::faults
