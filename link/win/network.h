// The system's answer to "is any network up", for the TCP keeper's check.
#pragma once

namespace kestra::win {

// True when the system reports a live network, or when it cannot tell (no
// sensapi.dll): a link must never be marked down on a guess.
bool IsNetworkAlive();

}  // namespace kestra::win
