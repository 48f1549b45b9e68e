#!/usr/bin/env python3
"""The browser of the sign-in tests: signs in on the sign-in server the way a user would.

  python3 browser.py --ca FILE [--user NAME] [--cancel] URL

Opens URL (an authorisation address) with a cookie jar, trusting only the test CA in FILE,
follows redirects, and fills and posts each form it meets (the login form with the user NAME
and any password, then the consent form). With --cancel it follows the page's cancel link
instead of posting the first form. It stops at the first redirect to an address that is not
http(s), the application's own scheme, and prints that address on one line.

Exits 1 with a message on stderr when a page has neither a form nor a redirect, when an answer
is an error, or after 20 steps.
"""
import argparse
import html.parser
import http.cookiejar
import ssl
import sys
import urllib.error
import urllib.parse
import urllib.request

MAX_STEPS = 20


class PageParser(html.parser.HTMLParser):
    """The first form of a page (action, method, inputs) and the address of its cancel link."""

    def __init__(self):
        super().__init__()
        self.form = None
        self.cancel = None
        self._in_form = False

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "form" and self.form is None:
            self.form = {"action": attributes.get("action") or "",
                         "method": (attributes.get("method") or "get").lower(), "inputs": []}
            self._in_form = True
        elif tag == "input" and self._in_form and attributes.get("name"):
            self.form["inputs"].append(attributes)
        elif tag == "a" and self.cancel is None and "abort" in (attributes.get("href") or ""):
            self.cancel = attributes["href"]

    def handle_endtag(self, tag):
        if tag == "form":
            self._in_form = False


class NoRedirect(urllib.request.HTTPRedirectHandler):
    """Hands every redirect back to the loop, which decides whether to follow it."""

    def redirect_request(self, *args, **kwargs):
        return None


def form_fields(form, user):
    fields = []
    for field in form["inputs"]:
        kind = (field.get("type") or "text").lower()
        value = field.get("value")
        if not value and kind in ("text", "email"):
            value = user
        elif not value and kind == "password":
            value = "any-password"
        fields.append((field["name"], value or ""))
    return fields


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ca", required=True)
    parser.add_argument("--user", default="tester")
    parser.add_argument("--cancel", action="store_true")
    parser.add_argument("url")
    arguments = parser.parse_args()

    context = ssl.create_default_context(cafile=arguments.ca)
    opener = urllib.request.build_opener(
        urllib.request.HTTPSHandler(context=context),
        urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()),
        urllib.request.ProxyHandler({}),
        NoRedirect())

    url, data = arguments.url, None
    for _ in range(MAX_STEPS):
        try:
            response = opener.open(urllib.request.Request(url, data=data))
            status, location, body = response.status, None, response.read()
        except urllib.error.HTTPError as error:
            status, location, body = error.code, error.headers.get("Location"), error.read()
        if location is not None and 300 <= status < 400:
            target = urllib.parse.urljoin(url, location)
            if urllib.parse.urlsplit(target).scheme.lower() not in ("http", "https"):
                print(location if urllib.parse.urlsplit(location).scheme else target, flush=True)
                return 0
            url, data = target, None
            continue
        if status >= 400:
            sys.stderr.write(f"{status} at {url}: {body.decode('utf-8', 'replace')}\n")
            return 1
        page = PageParser()
        page.feed(body.decode("utf-8", "replace"))
        if arguments.cancel and page.cancel is not None:
            url, data = urllib.parse.urljoin(url, page.cancel), None
        elif page.form is not None:
            target = urllib.parse.urljoin(url, page.form["action"])
            encoded = urllib.parse.urlencode(form_fields(page.form, arguments.user))
            if page.form["method"] == "post":
                url, data = target, encoded.encode("ascii")
            else:
                url, data = f"{target}?{encoded}", None
        else:
            sys.stderr.write(f"no form and no redirect at {url}: {body.decode('utf-8', 'replace')}\n")
            return 1
    sys.stderr.write(f"gave up after {MAX_STEPS} steps at {url}\n")
    return 1


if __name__ == "__main__":
    sys.exit(main())
