#include "ui/DialogTemplate_win.h"

#include "platform/AnsiText_win.h"

namespace qv {

DialogTemplate::DialogTemplate(DWORD style, DWORD exStyle, const std::string& windowClass, const std::string& caption) {
  AddWord(1);       // dlgVer
  AddWord(0xFFFF);  // signature: the extended template
  AddDword(0);      // helpID
  AddDword(exStyle);
  AddDword(style & ~static_cast<DWORD>(DS_SETFONT | DS_SHELLFONT));  // the dialog sets its fonts itself
  countAt_ = words_.size();
  AddWord(0);                            // cDlgItems
  for (int i = 0; i < 4; ++i) AddWord(0);  // x, y, cx, cy
  AddWord(0);                            // no menu
  if (windowClass.empty())
    AddWord(0);
  else
    AddText(windowClass);
  AddText(caption);
}

void DialogTemplate::AddControl(const std::string& windowClass, const std::string& text, DWORD style, int id,
                                DWORD exStyle) {
  Align();
  AddDword(0);  // helpID
  AddDword(exStyle);
  AddDword(style | WS_CHILD);
  for (int i = 0; i < 4; ++i) AddWord(0);  // x, y, cx, cy
  AddDword(static_cast<uint32_t>(id));
  AddText(windowClass);
  AddText(text);
  AddWord(0);  // no creation data
  ++words_[countAt_];
}

const DLGTEMPLATE* DialogTemplate::Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

// Each control begins on a DWORD boundary; the vector's storage itself is aligned for it.
void DialogTemplate::Align() {
  if (words_.size() % 2 != 0) words_.push_back(0);
}

void DialogTemplate::AddWord(uint16_t value) { words_.push_back(value); }

void DialogTemplate::AddDword(uint32_t value) {
  words_.push_back(static_cast<uint16_t>(value & 0xFFFF));
  words_.push_back(static_cast<uint16_t>(value >> 16));
}

void DialogTemplate::AddText(const std::string& text) {
  for (const wchar_t c : AnsiToWide(text)) words_.push_back(static_cast<uint16_t>(c));
  words_.push_back(0);
}

}  // namespace qv
