// The report dialog: the explanation with the exception's message, the technical report on
// request, and copy, save and mail of the report. A plain Win32 window built in code.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "crash/Anchors.h"
#include "crash/ExceptionTracking_win.h"
#include "crash/ReportBody_win.h"

namespace qv {

// The ID of the thread that started the program.
DWORD MainThreadId();

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;
struct GdiObjectDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

class TExceptionDialogMail {
 public:
  // Creates the window, hidden, owned by `owner` (FormCreate).
  explicit TExceptionDialogMail(HWND owner);
  virtual ~TExceptionDialogMail();
  TExceptionDialogMail(const TExceptionDialogMail&) = delete;
  TExceptionDialogMail& operator=(const TExceptionDialogMail&) = delete;

  virtual int ReportMaxColumns() const { return 78; }
  virtual char ReportNewBlockDelimiterChar() const { return '-'; }

  // State taken when the exception was caught.
  DWORD FExceptionThreadId = 0;
  HWND FFocusedControl = nullptr;
  std::vector<ControlInfo> FFocusedParts;  // drawn controls focused inside FFocusedControl
  std::optional<StackList> FExceptionStack;  // the exception stack as it was when caught

  void SetMessageText(std::string text);  // the text of TextMemo
  // Adds one piece to DetailsMemo; a piece with line breaks becomes several lines.
  void AddDetailLine(std::string_view piece);
  void NextDetailBlock();
  void UpdateTextMemoScrollbars();
  void SetDetailsVisible(bool shown);
  std::string GetReportAsText() const;
  void CopyReportToClipboard();
  void CreateReport();

  // Shows the dialog modally; returns when it has been closed.
  void ShowModal();
  HWND Handle() const { return window_.get(); }

 protected:
  virtual void AfterCreateDetails();
  virtual void BeforeCreateDetails();
  virtual void CreateDetails();

 private:
  struct Control {
    HWND window = nullptr;
    AnchoredBounds bounds;
  };
  enum ControlIndex { BevelDetails, OkBtn, SendBtn, SaveBtn, DetailsBtn, TextMemo, DetailsMemo, ControlCount };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void FitButtonsToCaptions();
  void AddHints();
  HWND Item(ControlIndex index) const { return controls_[index].window; }
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientHeight(int height);
  void SetOuterHeight(int height);
  void SetConstraints(int minHeight, int maxHeight);
  void LayoutControls();

  void FormKeyDown(const MSG& message);
  void FormPaint();
  void FormResize();
  void FormShow();
  void SendBtnClick();
  void SaveBtnClick();
  void DetailsBtnClick();
  void UMCreateDetails();
  void FinishCreateDetails();

  OwnedFont formFont_;
  OwnedFont detailsFont_;
  OwnedWindow window_;  // after the fonts: destroyed before them
  Control controls_[ControlCount];
  std::string messageText_;
  std::vector<std::string> detailLines_;
  bool closed_ = false;
  int minHeight_ = 0, maxHeight_ = 0;  // outer height limits; 0 for none

  bool FDetailsShown = false;
  int FCollapsedHeight = 0;
  int FExpandedClientHeight = 0;
};

}  // namespace qv
