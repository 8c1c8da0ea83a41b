#pragma once
// The system sets of the network poll and of the dispatcher, apart from both, so that a screen can order
// itself between them without including the dispatcher's targets.

namespace client {

// The set of `net_poll_system`.
struct NetPollSet {};

// The set of `dispatch_net`.
struct DispatchSet {};

}  // namespace client
