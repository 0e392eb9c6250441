#pragma once

class vuvIVU;

/// The session's object for users. It has no data server of its own: it works through the
/// session and the session's user server.
class vuvIvuUser
{
public:
    /// The session; set by the session when it creates the object, valid while it lives.
    vuvIVU *oZAD = nullptr;
};
