// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands beyond the desktop program's own: the blank check, the
// checksums, every difference, read-back after a write, and their --json
// forms. Each runs after the chip was selected (g_chipType, g_chipCapacity)
// and returns the exit status.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "cli/DataOptions.h"
#include "dumpfile/DumpFormat.h"
#include "ops/Operations.h"

namespace tavro::cli {

// blank: every byte 0xFF, else exit 5 naming the first other byte.
int RunBlank(CliHost& host, const DataOptions& options, int wanted);

// checksum: CRC-32 and SHA-256 of the chip's contents on stdout, then CRC-16/CCITT
// and the 8-bit and 16-bit sums with their two's complements.
int RunChecksum(CliHost& host, const DataOptions& options, int wanted);

// After a read: the checksums of the bytes read, on stderr (stdout may be
// the file itself).
void PrintReadChecksums(const std::vector<std::uint8_t>& bytes);

// verify --all: reads the whole chip and lists every differing range of
// image (the file) and the chip.
int RunVerifyAll(CliHost& host, const DataOptions& options, int wanted, const std::string& file,
                 dumpfile::DumpFormat format, const std::vector<std::uint8_t>& image);

// verify of image against the chip's bytes already read: with --all every
// differing range, else the first difference, said as the worker's verify is.
// compared is how many bytes of image the file gave (the others are the chip's).
int VerifyRead(const DataOptions& options, const std::string& file, dumpfile::DumpFormat format,
               const std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& chip, std::size_t compared);

// The --json object of a plain verify that ended equal or at a difference.
void PrintVerifyJson(const std::string& file, dumpfile::DumpFormat format, const ops::WorkerReport& report,
                     std::size_t compared);

// write --verify, after the write succeeded: reads back and compares with
// the image still held by host. Says the outcome.
int VerifyAfterWrite(CliHost& host, int wanted);

// identify --json, after the chip was identified.
int PrintIdentifyJson();

// list --json: the programmers present, numbered from 1.
int RunListJson();

}  // namespace tavro::cli
