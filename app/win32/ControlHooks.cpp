#include "app/win32/ControlHooks.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace control_hooks {
namespace {

struct Chain {
  HWND control = nullptr;
  WNDPROC own = nullptr;
  std::vector<std::pair<Hook, void*>> hooks;  // the last on top
};

std::vector<Chain>& Chains() {
  static std::vector<Chain> chains;
  return chains;
}

Chain* ChainOf(HWND control) {
  auto& chains = Chains();
  const auto found = std::find_if(chains.begin(), chains.end(), [control](const Chain& chain) {
    return chain.control == control;
  });
  return found == chains.end() ? nullptr : &*found;
}

// From the top of the chain. A hook removed meanwhile is skipped: `below` counts what is left.
LRESULT Call(HWND control, std::size_t below, UINT message, WPARAM wParam, LPARAM lParam) {
  Chain* chain = ChainOf(control);
  if (chain == nullptr) return DefWindowProcW(control, message, wParam, lParam);
  below = std::min(below, chain->hooks.size());
  if (below == 0) return CallWindowProcW(chain->own, control, message, wParam, lParam);
  const auto [hook, owner] = chain->hooks[below - 1];
  return hook(control, message, wParam, lParam, owner, Next(control, below - 1));
}

LRESULT CALLBACK Dispatch(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const Chain* chain = ChainOf(control);
  if (chain == nullptr) return DefWindowProcW(control, message, wParam, lParam);
  if (message != WM_NCDESTROY) return Call(control, chain->hooks.size(), message, wParam, lParam);
  // The control goes: its own procedure back, the chain forgotten, once the message has passed.
  const WNDPROC own = chain->own;
  const LRESULT result = Call(control, chain->hooks.size(), message, wParam, lParam);
  if (GetWindowLongPtrW(control, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Dispatch))
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
  auto& chains = Chains();
  std::erase_if(chains, [control](const Chain& c) { return c.control == control; });
  return result;
}

}  // namespace

LRESULT Next::operator()(UINT message, WPARAM wParam, LPARAM lParam) const {
  return Call(m_control, m_below, message, wParam, lParam);
}

void Add(HWND control, Hook hook, void* owner) {
  if (control == nullptr) return;
  Chain* chain = ChainOf(control);
  if (chain == nullptr) {
    Chain made;
    made.control = control;
    made.own = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Dispatch)));
    if (made.own == nullptr) return;
    Chains().push_back(std::move(made));
    chain = &Chains().back();
  }
  chain->hooks.emplace_back(hook, owner);
}

void Remove(HWND control, Hook hook, void* owner) {
  Chain* chain = ChainOf(control);
  if (chain == nullptr) return;
  std::erase(chain->hooks, std::pair{hook, owner});
  // The control's own procedure back where nothing was put in front of the chain since.
  if (chain->hooks.empty() &&
      GetWindowLongPtrW(control, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Dispatch)) {
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->own));
    std::erase_if(Chains(), [control](const Chain& c) { return c.control == control; });
  }
}

}  // namespace control_hooks
