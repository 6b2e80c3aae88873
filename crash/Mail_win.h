// Handing a mail to the user's mail client through simple MAPI, with its compose window.
#pragma once
#include <windows.h>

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

// MAPISendMail from mapi32.dll (loaded at run time) with the compose window shown. A cancel
// by the user is no error; any other failure raises EMapiError.
void SendMailWithClient(HWND parent, const MailMessage& message);

}  // namespace qv
