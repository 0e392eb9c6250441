#include "platform/data/HolderVerdict.h"

#include "platform/data/HeldMarks.h"
#include "platform/data/LetGo.h"
#include "platform/data/MarkHolder.h"
#include "platform/data/RunningProcess.h"

namespace LockMarks {

Verdict judge(const Holder &holder, const Holder &me)
{
    if (holder.runsBesideUs(me)) {
        if (holder.pid == me.pid && holder.started == me.started)
            return tokenHeldHere(holder.token) ? Verdict::InUse : Verdict::OwnLeftover;
        if (!runs(holder.pid, holder.started))
            return Verdict::Left;
        return LetGo::told(holder.token) ? Verdict::LetGo : Verdict::InUse;
    }
    // This computer under the same name, started again since: nothing of that run is left.
    // Computers copied from one image may share a machine id, not the name as well.
    if (!holder.machine.isEmpty() && holder.machine == me.machine &&
        holder.computer == me.computer && holder.boot != me.boot)
        return Verdict::Left;
    // Only a person can tell whether a program of another computer still runs.
    return Verdict::InUse;
}

} // namespace LockMarks
