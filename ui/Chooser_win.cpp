#include "ui/Chooser_win.h"

#include <windows.h>

#include "platform/Window_win.h"
#include "ui/uMain_win.h"

namespace qv {

void RunChooser(const std::string& unstartedProgram) {
  (void)unstartedProgram;  // shown by the chooser
  TApplication& application = TApplication::Instance();
  TfMain form;
  fMain = &form;
  form.Create();
  application.SetMainWindow(form.Window());
  form.Show();
  application.Run();
  application.SetMainWindow(nullptr);
  fMain = nullptr;
}

}  // namespace qv
