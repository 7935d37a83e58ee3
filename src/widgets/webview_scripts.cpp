/*
 * Builds the text of the two JavaScript programs that run inside a tab's page: a library of
 * element calls and the element picker. Each is a function expression around the shared path
 * helpers and its own body, so helper names stay out of the page's globals and only a few window
 * properties are set. The library is the same for every page, so its text is made once. The picker
 * is made anew for each pick, because its nonce, tab id and navigation are passed in as arguments
 * and sent back in each message for the host to compare.
 */
#include "src/widgets/webview_scripts.h"

#include "src/widgets/webview_model.h"

namespace mui {
namespace {

// How both scripts name an element: a CSS path and an XPath that lead back to
// it, short-cut at the nearest ancestor (or the element) with a plain id.
constexpr wchar_t kElementPaths[] = LR"JS(
var ID_RE = /^[A-Za-z_][\w-]*$/;
function plainId(el) { return typeof el.id === 'string' && ID_RE.test(el.id); }
function cssPath(node) {
  if (plainId(node)) return '#' + node.id;
  var parts = [];
  for (var el = node; el && el.nodeType === 1; el = el.parentElement) {
    var seg = el.tagName.toLowerCase();
    if (plainId(el)) { parts.unshift(seg + '#' + el.id); break; }
    var parent = el.parentElement;
    if (parent && parent.children.length > 1) {
      seg += ':nth-child(' + (Array.prototype.indexOf.call(parent.children, el) + 1) + ')';
    }
    parts.unshift(seg);
  }
  return parts.join(' > ');
}
function xPath(node) {
  if (plainId(node)) return '//*[@id="' + node.id + '"]';
  var parts = [];
  for (var el = node; el && el.nodeType === 1; el = el.parentElement) {
    var seg = el.tagName.toLowerCase();
    var parent = el.parentElement;
    if (parent) {
      var same = [];
      for (var i = 0; i < parent.children.length; i++) {
        if (parent.children[i].tagName === el.tagName) same.push(parent.children[i]);
      }
      if (same.length > 1) seg += '[' + (same.indexOf(el) + 1) + ']';
    }
    parts.unshift(seg);
  }
  return '/' + parts.join('/');
}
function flat(s) { return String(s).replace(/[\r\n\t]+/g, ' '); }
function textOf(el) { return el.innerText || el.textContent || ''; }
)JS";

// The early return keeps an installed library, with its highlight layer, when the script runs
// twice in one page. findAll answers null for a selector that does not parse, so count gives -1
// for a bad selector and 0 for no match. findOne takes a zero-based index and answers null outside
// the list. Highlights share one fixed layer; the pending flag folds a burst of scroll events into
// one redraw per frame, and clearHighlight must remove both listeners. click prefers an enclosing
// link or button, then one inside, then the element, and aims at its centre: left 10 and width 100
// give x 60.
constexpr wchar_t kLocatorBody[] = LR"JS(
if (window.__kivwl) return;
function findAll(mode, sel) {
  try {
    if (mode === 'xpath') {
      var snap = document.evaluate(sel, document, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
      var out = [];
      for (var i = 0; i < snap.snapshotLength; i++) out.push(snap.snapshotItem(i));
      return out;
    }
    return Array.prototype.slice.call(document.querySelectorAll(sel));
  } catch (e) { return null; }
}
function findOne(mode, sel, index) {
  var all = findAll(mode, sel);
  index = index | 0;
  if (!all || index < 0 || index >= all.length) return null;
  return all[index];
}
function classText(el) {
  if (typeof el.className === 'string') return el.className;
  return (el.getAttribute && el.getAttribute('class')) || '';
}
function brief(el) {
  if (!el) return 'null';
  var s = el.tagName ? el.tagName.toLowerCase() : '';
  if (el.id) s += '#' + el.id;
  if (typeof el.className === 'string' && el.className.trim()) {
    s += '.' + el.className.trim().split(/\s+/).slice(0, 2).join('.');
  }
  return s;
}
function fire(el, type) { el.dispatchEvent(new Event(type, {bubbles: true})); }
function centre(el) { el.scrollIntoView({block: 'center', inline: 'center'}); }
function mouse(el, type, x, y) {
  el.dispatchEvent(new MouseEvent(type, {bubbles: true, cancelable: true, view: window, clientX: x, clientY: y, button: 0}));
}
function layer() {
  var h = window.__wlhl;
  if (h && h.box && h.box.isConnected) return h;
  var box = document.createElement('div');
  box.id = '__wl_layer';
  box.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;margin:0;padding:0;border:0;' +
      'pointer-events:none;z-index:2147483640;';
  (document.body || document.documentElement).appendChild(box);
  h = {box: box, items: [], pending: false};
  h.onMove = function () {
    if (h.pending) return;
    h.pending = true;
    requestAnimationFrame(function () { h.pending = false; place(h); });
  };
  window.addEventListener('scroll', h.onMove, true);
  window.addEventListener('resize', h.onMove, true);
  window.__wlhl = h;
  return h;
}
function place(h) {
  for (var i = 0; i < h.items.length; i++) {
    var item = h.items[i];
    var r = item.el.isConnected ? item.el.getBoundingClientRect() : null;
    if (!r || (r.width === 0 && r.height === 0)) { item.div.style.display = 'none'; continue; }
    item.div.style.left = r.left + 'px';
    item.div.style.top = r.top + 'px';
    item.div.style.width = r.width + 'px';
    item.div.style.height = r.height + 'px';
    item.div.style.display = 'block';
  }
}
function draw(list, color, background) {
  var h = layer();
  while (h.box.firstChild) h.box.removeChild(h.box.firstChild);
  h.items = [];
  for (var i = 0; i < list.length; i++) {
    var div = document.createElement('div');
    div.style.cssText = 'position:fixed;box-sizing:border-box;pointer-events:none;border:2px solid ' + color +
        ';background:' + background + ';border-radius:2px;box-shadow:0 0 0 1px rgba(255,255,255,.55);';
    h.box.appendChild(div);
    h.items.push({el: list[i], div: div});
  }
  place(h);
}
function cut(s, n) { return s.length > n ? s.slice(0, n) + '...' : s; }
window.__kivwl = {
  count: function (m, s) { var all = findAll(m, s); return all ? all.length : -1; },
  exists: function (m, s) { var all = findAll(m, s); return all && all.length ? 1 : 0; },
  isVisible: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    var cs = getComputedStyle(el);
    if (cs.display === 'none' || cs.visibility === 'hidden' || parseFloat(cs.opacity) === 0) return 0;
    var r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? 1 : 0;
  },
  focus: function (m, s, i) { var el = findOne(m, s, i); if (!el) return 0; el.focus(); return 1; },
  clear: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    el.focus();
    el.value = '';
    fire(el, 'input');
    fire(el, 'change');
    return 1;
  },
  setValue: function (m, s, i, v) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    el.value = v;
    fire(el, 'input');
    fire(el, 'change');
    return 1;
  },
  scrollTo: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    el.scrollIntoView({block: 'center', inline: 'center', behavior: 'smooth'});
    return 1;
  },
  hover: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    centre(el);
    var r = el.getBoundingClientRect();
    var x = r.left + r.width / 2, y = r.top + r.height / 2;
    mouse(el, 'mouseover', x, y);
    mouse(el, 'mouseenter', x, y);
    mouse(el, 'mousemove', x, y);
    return 1;
  },
  submit: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    var form = el.form || (el.closest && el.closest('form'));
    if (!form) return 0;
    if (typeof form.requestSubmit === 'function') form.requestSubmit(); else form.submit();
    return 1;
  },
  highlight: function (m, s) {
    var all = findAll(m, s);
    if (!all) return -1;
    try {
      draw(all, '#FF4500', 'rgba(255,69,0,0.12)');
      if (all.length) all[0].scrollIntoView({block: 'center', inline: 'center', behavior: 'smooth'});
    } catch (e) { return -1; }
    return all.length;
  },
  highlightOne: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return 0;
    try {
      draw([el], '#2563eb', 'rgba(37,99,235,0.18)');
      el.scrollIntoView({block: 'center', inline: 'center', behavior: 'smooth'});
    } catch (e) { return -1; }
    return 1;
  },
  clearHighlight: function () {
    var h = window.__wlhl;
    if (h) {
      while (h.box.firstChild) h.box.removeChild(h.box.firstChild);
      h.items = [];
      if (h.box.parentNode) h.box.parentNode.removeChild(h.box);
      window.removeEventListener('scroll', h.onMove, true);
      window.removeEventListener('resize', h.onMove, true);
      window.__wlhl = null;
    }
    return 1;
  },
  getInfo: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return null;
    var attrs = {};
    for (var k = 0; el.attributes && k < el.attributes.length; k++) attrs[el.attributes[k].name] = el.attributes[k].value;
    var r = el.getBoundingClientRect();
    return JSON.stringify({tag: el.tagName.toLowerCase(), id: el.id || '', cls: classText(el),
        attrs: JSON.stringify(attrs), txt: flat(el.innerText || '').slice(0, 400),
        rx: Math.round(r.x), ry: Math.round(r.y), rw: Math.round(r.width), rh: Math.round(r.height)});
  },
  getText: function (m, s, i) { var el = findOne(m, s, i); return el ? textOf(el) : null; },
  getAttr: function (m, s, i, name) { var el = findOne(m, s, i); return el ? el.getAttribute(name) : null; },
  getValue: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return null;
    return el.value !== undefined && el.value !== null ? el.value : textOf(el);
  },
  genCss: function (m, s, i) { var el = findOne(m, s, i); return el ? cssPath(el) : null; },
  genXpath: function (m, s, i) { var el = findOne(m, s, i); return el ? xPath(el) : null; },
  click: function (m, s, i) {
    var el = findOne(m, s, i);
    if (!el) return JSON.stringify({ok: 0, reason: 'not_found'});
    var pick = 'a,button,[role=button]';
    var target = (el.closest && el.closest(pick)) || (el.querySelector && el.querySelector(pick)) || el;
    centre(target);
    var r = target.getBoundingClientRect();
    if (!r.width || !r.height) return JSON.stringify({ok: 0, reason: 'not_interactable'});
    var x = Math.floor(r.left + r.width / 2), y = Math.floor(r.top + r.height / 2);
    var inView = x >= 0 && y >= 0 && x < window.innerWidth && y < window.innerHeight;
    var hit = inView ? document.elementFromPoint(x, y) : null;
    var rel = !hit ? 'none' : hit === target ? 'self' : target.contains(hit) ? 'descendant' :
        hit.contains(target) ? 'ancestor' : 'other';
    var to = rel === 'self' || rel === 'descendant' ? hit : target;
    mouse(to, 'mousedown', x, y);
    mouse(to, 'mouseup', x, y);
    if (typeof target.click === 'function') target.click(); else mouse(target, 'click', x, y);
    return JSON.stringify({ok: 1, picked: brief(el), target: brief(target), hit: brief(hit), rel: rel,
        usedInner: target !== el});
  },
  pageInfo: function () { return JSON.stringify({url: location.href, title: document.title}); },
  getAllInfo: function (m, s) {
    var all = findAll(m, s);
    if (!all) return '';
    var lines = [];
    for (var i = 0; i < all.length; i++) {
      var el = all[i];
      var mark = '';
      if (el.id) {
        mark = '#' + el.id;
      } else {
        var classes = flat(classText(el)).trim();
        if (classes) mark = '.' + classes.split(/\s+/).join('.');
      }
      lines.push((i + 1) + '\t' + (el.tagName ? el.tagName.toLowerCase() : '') + '\t' + cut(mark, 40) + '\t' +
          cut(flat(textOf(el)).trim(), 60));
    }
    return lines.join('\n');
  },
  getAllText: function (m, s) {
    var all = findAll(m, s);
    if (!all) return '';
    var texts = [];
    for (var i = 0; i < all.length; i++) texts.push(textOf(all[i]).trim());
    return texts.join('\u0001');
  }
};
)JS";

// An earlier picker is stopped first, so two sets of listeners never run together. Both overlays
// ignore the pointer, so events still target the page's element. The label sits 22 pixels above
// it, or just inside when there is no room: top 100 gives 78, top 10 gives 12. A press turns
// state.on off before sending, so it reports once, then swallows the following click and release
// for 350 ms. The timer stops the picker only if window.__wlp_stop is still its own, sparing a
// newer one. The final 1 is the answer on_pick_script_done expects; another answer ends the pick.
constexpr wchar_t kPickerBody[] = LR"JS(
if (window.__wlp_stop) { try { window.__wlp_stop(); } catch (e) {} }
var state = {on: true, nonce: nonce, tabId: tabId, navigation: navigation};
window.__wlp = state;
var root = document.documentElement;
var box = document.createElement('div');
box.style.cssText = 'position:fixed;z-index:2147483646;border:2px solid #2563eb;background:rgba(37,99,235,.12);' +
    'pointer-events:none;display:none;border-radius:2px;box-sizing:border-box;';
var label = document.createElement('div');
label.style.cssText = 'position:fixed;z-index:2147483647;background:#1e293b;color:#fff;' +
    'font:12px/1.4 Consolas,monospace;padding:3px 7px;border-radius:4px;pointer-events:none;display:none;' +
    'max-width:90vw;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;box-shadow:0 2px 8px rgba(0,0,0,.3);';
root.appendChild(box);
root.appendChild(label);
function send(type, payload) {
  try {
    window.chrome.webview.postMessage(JSON.stringify({v: 1, type: type, nonce: state.nonce, tabId: state.tabId,
        navigation: state.navigation, payload: payload === undefined ? null : payload}));
  } catch (e) {}
}
function describe(el) {
  var s = el.tagName ? el.tagName.toLowerCase() : '';
  if (el.id) s += '#' + el.id;
  if (typeof el.className === 'string' && el.className.trim()) {
    s += '.' + el.className.trim().split(/\s+/).slice(0, 3).join('.');
  }
  return s;
}
function ours(el) { return !el || el === box || el === label || !el.getBoundingClientRect; }
function mm(e) {
  if (!state.on || ours(e.target)) return;
  var r = e.target.getBoundingClientRect();
  box.style.left = r.left + 'px';
  box.style.top = r.top + 'px';
  box.style.width = r.width + 'px';
  box.style.height = r.height + 'px';
  box.style.display = 'block';
  var top = r.top - 22;
  if (top < 2) top = r.top + 2;
  label.style.left = Math.max(0, r.left) + 'px';
  label.style.top = top + 'px';
  label.textContent = describe(e.target);
  label.style.display = 'block';
}
function swallow(e) { e.preventDefault(); e.stopPropagation(); }
function pick(e) {
  var t = e.target;
  if (!state.on || ours(t)) return;
  e.preventDefault();
  e.stopPropagation();
  var payload = {css: cssPath(t), xpath: xPath(t), tag: t.tagName ? t.tagName.toLowerCase() : '',
      id: typeof t.id === 'string' ? t.id : '', cls: typeof t.className === 'string' ? t.className : '',
      txt: flat(textOf(t)).slice(0, 80)};
  state.on = false;
  box.style.display = 'none';
  label.style.display = 'none';
  // The click and release that follow the press belong to the pick, not the page.
  document.addEventListener('click', swallow, true);
  document.addEventListener('mouseup', swallow, true);
  setTimeout(function () {
    document.removeEventListener('click', swallow, true);
    document.removeEventListener('mouseup', swallow, true);
    if (window.__wlp_stop === stop) window.__wlp_stop();
  }, 350);
  send('pick', payload);
}
function kd(e) {
  if (!state.on || (e.key !== 'Escape' && e.keyCode !== 27)) return;
  state.on = false;
  if (window.__wlp_stop) window.__wlp_stop();
  send('cancel', null);
}
function stop() {
  document.removeEventListener('mousemove', mm, true);
  document.removeEventListener('mousedown', pick, true);
  document.removeEventListener('keydown', kd, true);
  if (box.parentNode) box.parentNode.removeChild(box);
  if (label.parentNode) label.parentNode.removeChild(label);
}
window.__wlp_mm = mm;
window.__wlp_pick = pick;
window.__wlp_kd = kd;
window.__wlp_stop = stop;
document.addEventListener('mousemove', mm, true);
document.addEventListener('mousedown', pick, true);
document.addEventListener('keydown', kd, true);
return 1;
)JS";

}  // namespace

// Gives the whole library as one self-running script, which leaves its calls on window.__kivwl.
// The calls take a mode and a selector first, where 'xpath' selects XPath and another mode is read
// as CSS; most single-element calls add an index. Results differ by kind: actions such as focus
// answer 1 or 0, text getters answer null when the element is missing, and click and getInfo
// answer JSON text. getAllText joins its texts with the character U+0001, since a text may itself
// contain line breaks. Code that reads these answers depends on those forms.
const std::wstring& locator_library_script() {
  // Built on the first call and kept, and C++ makes that first initialization safe between
  // threads. The leading std::wstring is needed because two character arrays cannot be joined with
  // +. The path helpers come before the body so that ID_RE has its value before a call such as
  // genCss can use it; a function declaration is hoisted with its body, but a var is hoisted
  // without its value. The wrapper function also makes the early return in kLocatorBody legal, as
  // a return outside a function is a syntax error.
  static const std::wstring script = std::wstring(L"(function(){") + kElementPaths + kLocatorBody + L"})();";
  // Callers share this one string by reference, so its text can be passed on without a copy and
  // stays valid until the program exits.
  return script;
}

// Makes the script for one pick. The three values go in as arguments, not as edits to the body, so
// kPickerBody stays constant text; its state object copies them, and send puts them into every
// message beside the type and payload. start_pick stores the same values on the host side, and
// on_web_message hands them to parse_pick_message along with the message, so both sides must be
// given the same ones. The navigation becomes a JavaScript number, which is exact up to 2^53;
// beyond that the value sent back could differ from the one stored.
std::wstring pick_script(std::wstring_view nonce, int tab_id, uint64_t navigation) {
  // The parameter names here must match the names kPickerBody reads, and their order must match
  // the arguments at the end. The nonce passes through js_string_literal because it is text, while
  // the two numbers are written as plain digits: tab 3 and navigation 7 make the script end in the
  // nonce literal followed by ,3,7). The call is the whole script, so the value the function
  // returns is the script's result, which is how the picker's 1 gets back to the handler that
  // start_pick registers.
  return std::wstring(L"(function(nonce,tabId,navigation){") + kElementPaths + kPickerBody + L"})(" +
         js_string_literal(nonce) + L"," + std::to_wstring(tab_id) + L"," + std::to_wstring(navigation) + L")";
}

}  // namespace mui
