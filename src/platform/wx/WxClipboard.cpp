// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wx/WxClipboard.h"

#include <cstring>
#include <memory>
#include <new>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>

#include "platform/TextEncoding.h"
#include "platform/wx/WxText.h"

namespace tavro::platform::wx {
namespace {

// Made on first use, after the toolkit has started (an atom on X11).
const wxDataFormat& BinaryFormat() {
  static const wxDataFormat format(wxString::FromUTF8(kFormatBinaryData));
  return format;
}

// Opens the clipboard for a scope.
class OpenClipboard {
 public:
  // Remembers whether this object got the clipboard open, so the destructor closes only what was
  // opened here. Callers test the object before they touch wxTheClipboard.
  OpenClipboard() : m_open(wxTheClipboard && wxTheClipboard->Open()) {}
  ~OpenClipboard() {
    if (m_open) wxTheClipboard->Close();
  }
  explicit operator bool() const { return m_open; }

 private:
  bool m_open;
};

// The text ends at the first NUL, or at the end of the data when there is none: the bytes "ab", 0,
// "cd" give "ab".
wxString TextOf(const std::vector<std::uint8_t>& data) {
  std::size_t n = 0;
  while (n < data.size() && data[n] != 0) ++n;
  const char* p = reinterpret_cast<const char*>(data.data());
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so an empty result with n
  // above 0 means a failed conversion, not empty text.
  wxString s = wxString::FromUTF8(p, n);
  // Not UTF-8: take the bytes one by one rather than lose them.
  if (s.empty() && n > 0) s = wxString::From8BitData(p, n);
  return s;
}

}  // namespace

// The whole composite is built before the clipboard is opened, so a block that is refused leaves
// the previous contents in place. Items of other formats are skipped; if nothing usable is left,
// the call fails without opening the clipboard.
bool WxClipboard::SetContents(const std::vector<ClipboardItem>& items) {
  wxLogNull quiet;
  try {
    auto composite = std::make_unique<wxDataObjectComposite>();
    bool any = false;
    for (const auto& item : items) {
      // Checked before the format, so one oversized item refuses the whole set, even if its format
      // would be skipped. A block of exactly m_maxBlock bytes passes.
      if (item.data.size() > m_maxBlock) return false;
      if (item.format == kFormatBinaryData) {
        auto obj = std::make_unique<wxCustomDataObject>(BinaryFormat());
        if (!obj->SetData(item.data.size(), item.data.data())) return false;
        composite->Add(obj.release());
        any = true;
      } else if (item.format == kFormatText) {
        composite->Add(new wxTextDataObject(TextOf(item.data)));
        any = true;
      }
    }
    if (!any) return false;
    OpenClipboard open;
    if (!open) return false;
    wxTheClipboard->Clear();
    // The clipboard owns the composite from here on, hence the release.
    return wxTheClipboard->SetData(composite.release());
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// False also means that the clipboard could not be opened, not only that the format is absent.
bool WxClipboard::IsAvailable(const std::string& format) {
  wxLogNull quiet;
  OpenClipboard open;
  if (!open) return false;
  if (format == kFormatBinaryData) return wxTheClipboard->IsSupported(BinaryFormat());
  if (format == kFormatText) {
    return wxTheClipboard->IsSupported(wxDataFormat(wxDF_UNICODETEXT)) ||
           wxTheClipboard->IsSupported(wxDataFormat(wxDF_TEXT));
  }
  return false;
}

bool WxClipboard::GetData(const std::string& format, std::vector<std::uint8_t>& out) {
  wxLogNull quiet;
  try {
    OpenClipboard open;
    if (!open) return false;
    if (format == kFormatBinaryData) {
      if (!wxTheClipboard->IsSupported(BinaryFormat())) return false;
      wxCustomDataObject obj(BinaryFormat());
      if (!wxTheClipboard->GetData(obj)) return false;
      const std::size_t n = obj.GetSize();
      if (n > m_maxBlock) return false;
      const auto* p = static_cast<const std::uint8_t*>(obj.GetData());
      // A null pointer gives an empty range, so out is cleared and the call still succeeds.
      out.assign(p, p + (p ? n : 0));
      return true;
    }
    if (format == kFormatText) {
      wxTextDataObject obj;
      if (!wxTheClipboard->GetData(obj)) return false;
      const wxString text = obj.GetText();  // the buffer below points into it
      const wxScopedCharBuffer utf8 = text.utf8_str();
      // Plain text is the program's code page, as typing gives it.
      const std::string gbk = Utf8ToGbk(std::string_view(utf8.data(), utf8.length()));
      // The limit counts the converted bytes, and equality is refused to leave room for the NUL:
      // with a limit of 10, 9 bytes pass and become 10.
      if (gbk.size() >= m_maxBlock) return false;
      out.assign(gbk.begin(), gbk.end());
      out.push_back(0);  // as a CF_TEXT block ends
      return true;
    }
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tavro::platform::wx
