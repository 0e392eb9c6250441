#pragma once

#include <cstdint>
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

} // namespace SystemCallFilter
