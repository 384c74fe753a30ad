// Our own check of a server's certificate chain against the CAs of CAFile, for
// the embedded browser, which verifies against the system's store only.
#pragma once

#include <string>
#include <vector>

namespace service {

// True when the chain (DER, the server's certificate first) leads to a CA of
// `caPem`, every certificate is within its validity, and the server's certificate
// names `host` (a DNS name, or an IP address without brackets). `reason` says why not.
bool ChainTrustedByCaBundle(const std::vector<std::string>& derChain, const std::string& host,
                            const std::string& caPem, std::string& reason);

}  // namespace service
