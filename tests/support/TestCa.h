// A certificate authority made at run time, and the server certificates it
// signs, as PEM files in a folder of the test. Nothing is kept in the repository.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct IssuedCertificate {
    std::string certFile;  // the server certificate followed by the CA's
    std::string keyFile;
};

class TestCa {
  public:
    // Writes "<name>-ca.pem" into `folder`.
    TestCa(std::string folder, std::string name);
    ~TestCa();
    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;

    const std::string& caFile() const { return caFile_; }

    // A server certificate for `altNames` (IP addresses or DNS names), valid from
    // `fromDays` to `toDays` around now (negative: in the past).
    IssuedCertificate Issue(const std::string& fileStem, const std::vector<std::string>& altNames,
                            int fromDays = -1, int toDays = 30);

  private:
    std::string folder_, name_, caFile_;
    struct Keys;
    Keys* keys_;
};

}  // namespace testsupport
