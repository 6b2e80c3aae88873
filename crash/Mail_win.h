// Handing a mail to the user's mail client through simple MAPI, with its compose window.
#pragma once
#include <windows.h>

#include <mapi.h>

#include <string>

#include "platform/Exception.h"

namespace qv {

// A failure of the mail system, with its error code.
class EMapiError : public Exception {
 public:
  EMapiError(unsigned long code, std::string message) : Exception(std::move(message)), code_(code) {}
  unsigned long ErrorCode() const noexcept { return code_; }
  const char* ClassName() const noexcept override { return "EMapiError"; }

 private:
  unsigned long code_;
};

struct MailMessage {
  std::string recipient;  // one recipient of the To kind, without display name
  std::string subject;
  std::string body;
};

// MAPISendMail from mapi32.dll (loaded at run time from the system folder) with the compose
// window shown. A cancel by the user is no error; any other failure raises EMapiError.
void SendMailWithClient(HWND parent, const MailMessage& message);

// When set, called in place of mapi32.dll's MAPISendMail: tests produce with it the mail
// system's failures and a user's cancel, which Wine's mail system never reports.
inline LPMAPISENDMAIL mapiSendMailStandIn = nullptr;

}  // namespace qv
