#pragma once
// The stop request (降車ボタン) in the remote vocabulary: the command `request` (and
// `request cancel`), the state field `request` (true while the lamp is lit), and the event
// `request` (`on` true with `by`: button, key, remote or passenger; `on` false with `why`).
class StopRequest;

namespace remote {

class Hub;

void addStopRequest(Hub& hub, StopRequest& request);

}  // namespace remote
