// The pause of an upload worker before it tries a failing record again: the
// first delay after the first failure, doubled after each further one up to a
// ceiling, and back to the first delay once a record has gone through.
#pragma once

namespace service {

class TRetryBackoff {
  public:
    TRetryBackoff(int firstMs, int maxMs);

    // The pause after one more failure.
    int NextDelayMs();
    void Reset() { nextMs_ = firstMs_; }

  private:
    int firstMs_;
    int maxMs_;
    int nextMs_;
};

}  // namespace service
