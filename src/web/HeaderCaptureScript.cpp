/*
 * Builds the script injected into pages to report addresses of one scheme, and reads those reports
 * back out of console messages. HeaderScheme takes the lower-case scheme from a header,
 * HeaderCaptureScriptSource fills the template's two placeholders with the report token and the
 * "scheme:" prefix as JavaScript string literals, and the script logs each finding as the token
 * followed by a JSON object. ParseCaptureReport accepts only messages that begin with that same
 * token. The token is made once per process, so the script and the parser always agree within one
 * run.
 */
#include "web/HeaderCaptureScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>

namespace launcher {
namespace {

// Runs in every frame before any page script and watches the addresses of one scheme. Each way a
// page can start a navigation is watched where its address is still the text the page wrote; the
// Navigation API's navigate event confirms that the navigation really happens (the page did not
// prevent it) and is the only witness of location assignments, which it sees normalised. A proposal
// that no navigate event confirms (new windows, frames) is reported after the current task when its
// event was not cancelled. Every navigation yields one report.
constexpr const char kScriptTemplate[] = R"JS(
(function () {
  'use strict';
  const TOKEN = %1;
  const PREFIX = %2;
  const log = console.log.bind(console);
  const report = (kind, url) => log(TOKEN + JSON.stringify({ kind: kind, url: url }));
  const trimmed = (text) => (typeof text === 'string' ? text.replace(/^[\s\u0000-\u001f]+|[\s\u0000-\u001f]+$/g, '') : '');
  const isGame = (text) => trimmed(text).slice(0, PREFIX.length).toLowerCase() === PREFIX;

  let pending = null;
  function propose(kind, raw, event) {
    const proposal = { kind: kind, url: trimmed(raw) };
    pending = proposal;
    setTimeout(function () {
      if (pending !== proposal) return;
      pending = null;
      if (!event || !event.defaultPrevented) report(proposal.kind, proposal.url);
    }, 0);
  }

  if (window.navigation && window.navigation.addEventListener) {
    window.navigation.addEventListener('navigate', function (event) {
      const destination = event.destination ? event.destination.url : '';
      if (pending && isGame(destination)) {
        const proposal = pending;
        pending = null;
        report(proposal.kind, proposal.url);
        return;
      }
      if (isGame(destination)) report('location', trimmed(destination));
    });
  }

  function onClick(event) {
    if (event.button > 1) return;
    let node = event.target;
    while (node && node.nodeType !== 1) node = node.parentNode;
    const link = node && node.closest ? node.closest('a[href], area[href]') : null;
    if (!link) return;
    const raw = link.getAttribute('href');
    if (isGame(raw)) propose('link', raw, event);
  }
  window.addEventListener('click', onClick, true);
  window.addEventListener('auxclick', onClick, true);

  function formAddress(form, submitter) {
    if (submitter && submitter.hasAttribute && submitter.hasAttribute('formaction'))
      return submitter.getAttribute('formaction');
    return form.getAttribute('action');
  }
  window.addEventListener('submit', function (event) {
    const form = event.target;
    if (!form || !form.getAttribute) return;
    const raw = formAddress(form, event.submitter);
    if (isGame(raw)) propose('form', raw, event);
  }, true);
  const originalSubmit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () {
    const raw = this.getAttribute('action');
    if (isGame(raw)) propose('form', raw, null);
    return originalSubmit.apply(this, arguments);
  };

  const originalOpen = window.open;
  window.open = function (url) {
    if (isGame(String(url))) {
      report('open', trimmed(String(url)));
      return null;
    }
    return originalOpen.apply(this, arguments);
  };

  const framesSeen = new WeakMap();
  function noteFrame(frame, raw) {
    if (!isGame(raw) || framesSeen.get(frame) === trimmed(raw)) return;
    framesSeen.set(frame, trimmed(raw));
    report('frame', trimmed(raw));
  }
  const srcProperty = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'src');
  if (srcProperty && srcProperty.set) {
    Object.defineProperty(HTMLIFrameElement.prototype, 'src', {
      configurable: true,
      enumerable: srcProperty.enumerable,
      get: srcProperty.get,
      set: function (value) {
        noteFrame(this, String(value));
        srcProperty.set.call(this, value);
      },
    });
  }
  function scan(node) {
    if (node.nodeType !== 1) return;
    if (node.tagName === 'IFRAME' || node.tagName === 'FRAME') noteFrame(node, node.getAttribute('src'));
    if (node.querySelectorAll)
      node.querySelectorAll('iframe[src], frame[src]').forEach((f) => noteFrame(f, f.getAttribute('src')));
  }
  new MutationObserver(function (records) {
    for (const record of records) {
      if (record.type === 'attributes') scan(record.target);
      else record.addedNodes.forEach(scan);
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['src'] });
})();
)JS";

// Turns any text into a quoted JavaScript literal with its quotes, backslashes and control
// characters escaped by the JSON writer; "ab" becomes ["ab"] and then "ab" with its quotes.
QString JsString(const QString& text) {
    // A JSON array's text minus its brackets is a valid JavaScript string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Compact output has no blanks, so after dropping the first and last byte the text starts and
    // ends with the quote marks.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

}  // namespace

// The token is the fixed prefix, then four 32-bit values as eight hex digits each, then a colon:
// 32 hex digits in all.
const QString& CaptureReportToken() {
    // A function-local static is built on first use only, so every script and every parse in this
    // process see the same token.
    static const QString token = [] {
        QString text = QStringLiteral("__launcherCapture_");
        auto* random = QRandomGenerator::system();
        // rightJustified pads with leading zeros, so 0xabc is written as 00000abc and every block
        // is exactly eight digits.
        for (int i = 0; i < 4; ++i)
            text += QString::number(random->generate(), 16).rightJustified(8, u'0');
        return text + u':';
    }();
    return token;
}

// PREFIX must be lower-case because the script compares it with a lower-cased slice of the
// address; scheme "Client" gives the literal "client:".
QString HeaderCaptureScriptSource(const QString& scheme) {
    if (scheme.isEmpty()) return {};
    // The two-argument arg replaces %1 and %2 in one pass, so the text of the inserted literals is
    // not scanned for placeholders again.
    return QString::fromUtf8(kScriptTemplate)
        .arg(JsString(CaptureReportToken()), JsString(scheme.toLower() + u':'));
}

std::optional<CaptureReport> ParseCaptureReport(const QString& consoleMessage) {
    const QString& token = CaptureReportToken();
    // Any message without the token, which page scripts cannot know, is treated as ordinary
    // console output.
    if (!consoleMessage.startsWith(token)) return std::nullopt;
    // The JSON starts right after the token's closing colon.
    const QJsonDocument document =
        QJsonDocument::fromJson(consoleMessage.mid(token.size()).toUtf8());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue url = object.value(QStringLiteral("url"));
    // A report without a string url is dropped; a missing or non-string kind becomes an empty
    // string through toString.
    if (!url.isString()) return std::nullopt;
    return CaptureReport{object.value(QStringLiteral("kind")).toString(), url.toString()};
}

QString HeaderScheme(const QString& header) {
    // indexOf returns -1 without a colon and 0 for a leading colon; both give no scheme.
    const qsizetype colon = header.indexOf(u':');
    if (colon <= 0) return {};
    const QString scheme = header.left(colon);
    // Only ASCII letters, digits, "+", "-" and "." are allowed: isLetterOrNumber alone would also
    // admit non-ASCII letters, so the 0x7F check rejects them.
    for (QChar c : scheme) {
        if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.') || c.unicode() > 0x7F)
            return {};
    }
    return scheme.toLower();
}

}  // namespace launcher
