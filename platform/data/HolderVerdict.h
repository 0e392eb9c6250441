#pragma once

namespace LockMarks {

struct Holder;

/// What a mark found on the share means to this program (used inside WorkstationLock).
enum class Verdict {
    /// A program holds the database: it is refused.
    InUse,
    /// This very process left it and holds it no more (a closing that could not delete it).
    OwnLeftover,
    /// A program of this computer left it and is gone.
    Left,
    /// A program of this computer that runs on left it when it let go of the database: its
    /// share had dropped. It deletes the mark once the share is back.
    LetGo,
};

/// What the mark of `holder` means to this program `me`: whether its program still has the
/// database, as far as this computer can tell.
Verdict judge(const Holder &holder, const Holder &me);

} // namespace LockMarks
