// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checksums dialog ("校验和"): the values of view::ChecksumsOf for the
// image or its selection, each beside a button that copies it. Modal; its
// values are taken once, when it opens.
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "view/ByteTools.h"

class wxTextCtrl;

namespace tavro::view::wx {

class CChecksumDialog : public wxDialog {
 public:
  CChecksumDialog(wxWindow* parent, const view::ChecksumView& values);
  const view::ChecksumView& Values() const { return m_values; }

 private:
  void Copy(std::size_t row);

  view::ChecksumView m_values;
};

}  // namespace tavro::view::wx
