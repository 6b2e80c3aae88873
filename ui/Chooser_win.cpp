/*
 * Runs the chooser as a form on this stack frame, so the main-window handle and fMain are cleared
 * before it is destroyed.
 */
#include "ui/Chooser_win.h"

#include <windows.h>

#include "platform/Window_win.h"
#include "ui/uMain_win.h"

namespace qv {

void RunChooser(const std::string& unstartedProgram) {
  TApplication& application = TApplication::Instance();
  TfMain form(unstartedProgram);
  fMain = &form;
  form.Create();
  application.SetMainWindow(form.Window());
  form.Show();
  application.Run();
  application.SetMainWindow(nullptr);
  fMain = nullptr;
}

}  // namespace qv
