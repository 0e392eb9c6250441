#pragma once

#include <QString>

namespace LockMarks {

/// The let-go name of a mark, held while the object lives: by it this process tells the other
/// programs of this computer that it no longer has the database of a mark it could not delete.
/// The system frees the name when the process ends. Used inside WorkstationLock.
class LetGo
{
public:
    explicit LetGo(const QString &token);
    ~LetGo();
    LetGo(const LetGo &) = delete;
    LetGo &operator=(const LetGo &) = delete;

    /// True when the process that made the mark with the token `token` let go of it.
    static bool told(const QString &token);

private:
    int m_fd;
};

} // namespace LockMarks
