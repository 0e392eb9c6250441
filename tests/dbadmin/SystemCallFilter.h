#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

/// Limits the system calls of the calling process (a seccomp filter), so that a test meets in
/// a child what the operating system does only now and then: a refused hard link, a process
/// killed at an exact step. A filter lasts as long as the process; use it in a child.
namespace SystemCallFilter {

/// Makes each call in `calls` end as `action` says (a SECCOMP_RET_ value). False when the
/// system does not let a process filter its calls.
bool apply(std::initializer_list<long> calls, std::uint32_t action);

/// True when apply() works here (tried in a child).
bool supported();

/// Runs `work` in a child in which every call in `calls` fails with `error` (an errno value)
/// from the moment `work` calls `failFromHere`. Returns the text of what `work` threw
/// (std::exception::what()), empty when it threw nothing. Throws when the child died.
QString failureInChild(std::initializer_list<long> calls, int error,
                       const std::function<void(const std::function<void()> &failFromHere)> &work);

} // namespace SystemCallFilter
