// A stand-in for the Windows version: reports the version it is given.
#pragma once
#include "platform/WindowsVersion.h"

namespace qv::test {

class FixedSystemVersion : public SystemVersion {
 public:
  explicit FixedSystemVersion(WindowsVersion version) : version_(version) {}
  WindowsVersion Get() override { return version_; }

 private:
  WindowsVersion version_;
};

// Makes the program see this version for the lifetime of the object.
class UseWindowsVersion {
 public:
  explicit UseWindowsVersion(WindowsVersion version) : version_(version), override_(version_) {}

 private:
  FixedSystemVersion version_;
  SystemVersionSeam::Override override_;
};

}  // namespace qv::test
