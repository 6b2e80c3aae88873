// A dialog template built in memory (DLGTEMPLATEEX): the window's style, class and caption,
// and its controls in tab order. Positions are left to the dialog's own layout, which
// measures its texts: the template places nothing.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class DialogTemplate {
 public:
  // `windowClass`: a class registered with DefDlgProc and DLGWINDOWEXTRA, or empty for the
  // system's dialog class.
  DialogTemplate(DWORD style, DWORD exStyle, const std::string& windowClass, const std::string& caption);
  // Adds a control of a system class ("BUTTON", "STATIC", "COMBOBOX", ...) with WS_CHILD.
  void AddControl(const std::string& windowClass, const std::string& text, DWORD style, int id, DWORD exStyle = 0);
  // The template, valid while this object lives and no control is added.
  const DLGTEMPLATE* Get() const;

 private:
  void Align();
  void AddWord(uint16_t value);
  void AddDword(uint32_t value);
  void AddText(const std::string& text);  // 8-bit program text as the template's UTF-16

  std::vector<uint16_t> words_;
  size_t countAt_ = 0;  // where the number of controls is kept
};

}  // namespace qv
