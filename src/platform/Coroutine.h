// One spelling of the coroutine library for both toolchains: g++ has <coroutine>, while the
// web build's libc++ 13 only has <experimental/coroutine>.
#pragma once

#if defined(__clang__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <experimental/coroutine>
namespace facet::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace facet::coro
#else
#include <coroutine>
namespace facet::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace facet::coro
#endif
