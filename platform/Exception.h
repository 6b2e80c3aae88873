// Exceptions of the program: every failure is an exception that carries a message.
#pragma once
#include <exception>
#include <string>
#include <utility>

namespace qv {

// Base of all of the program's exceptions. ClassName() names the concrete class, as the
// crash report and the final error box show it.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

#define QV_DECLARE_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                               \
   public:                                                                 \
    using Base::Base;                                                      \
    const char* ClassName() const noexcept override { return #Name; }      \
  }

// The silent abort: shown by nobody.
QV_DECLARE_EXCEPTION(EAbort, Exception);
// A text that is no valid number.
QV_DECLARE_EXCEPTION(EConvertError, Exception);
// A failed registry read or write.
QV_DECLARE_EXCEPTION(ERegistryException, Exception);

// A failure of the operating system, with its error code.
class EOSError : public Exception {
 public:
  EOSError(unsigned long code, std::string message) : Exception(std::move(message)), code_(code) {}
  unsigned long ErrorCode() const noexcept { return code_; }
  const char* ClassName() const noexcept override { return "EOSError"; }

 private:
  unsigned long code_;
};

}  // namespace qv
