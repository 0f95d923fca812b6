#pragma once
// Hangs up a PPPoE dial-up connection that the computer holds, so that the router can dial the line
// itself. It runs on the setup thread (no thread of its own) and may block there until the
// connection is gone or the platform's hang-up time-out has passed. Failures are logged and never
// stop the step.
class HangUpPPPoEConnectionsThread {
public:
    void Execute();
};
