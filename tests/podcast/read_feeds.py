#!/usr/bin/python3
"""Reads podcast feeds the way podcast apps do, and prints what they found as one JSON object.

usage: read_feeds.py [--fetch] FEED_URL=FILE...

Each feed is read by gPodder's parser (podcastparser) and by feedparser; with --fetch every
enclosure and cover address either parser found is fetched, and its SHA-256 and length are
printed. Nothing here knows how soramado writes a feed.
"""
import calendar
import hashlib
import json
import sys
import urllib.request

import feedparser
import podcastparser


def read_podcastparser(url, path):
    try:
        with open(path, "rb") as stream:
            parsed = podcastparser.parse(url, stream)
    except Exception as error:  # noqa: BLE001 - any failure is the finding
        return {"error": f"{type(error).__name__}: {error}"}
    return {
        "title": parsed.get("title"),
        "cover_url": parsed.get("cover_url"),
        "episodes": [
            {
                "guid": episode.get("guid"),
                "title": episode.get("title"),
                "published": episode.get("published"),
                "total_time": episode.get("total_time"),
                "enclosures": [
                    {"url": e["url"], "file_size": e["file_size"], "mime_type": e["mime_type"]}
                    for e in episode.get("enclosures", [])
                ],
            }
            for episode in parsed.get("episodes", [])
        ],
    }


def read_feedparser(path):
    with open(path, "rb") as stream:
        parsed = feedparser.parse(stream.read())
    return {
        "bozo": bool(parsed.bozo),
        "bozo_exception": str(parsed.get("bozo_exception", "")),
        "version": parsed.get("version"),
        "title": parsed.feed.get("title"),
        "image": parsed.feed.get("image", {}).get("href"),
        "self": [link.get("href") for link in parsed.feed.get("links", []) if link.get("rel") == "self"],
        "entries": [
            {
                "id": entry.get("id"),
                "title": entry.get("title"),
                "author": entry.get("author"),
                "published": calendar.timegm(entry.published_parsed) if entry.get("published_parsed") else None,
                "duration": entry.get("itunes_duration"),
                "enclosures": [
                    {"href": e.get("href"), "length": e.get("length"), "type": e.get("type")}
                    for e in entry.get("enclosures", [])
                ],
            }
            for entry in parsed.entries
        ],
    }


def fetch(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
            body = answer.read()
            return {"status": answer.status, "length": len(body), "sha256": hashlib.sha256(body).hexdigest()}
    except Exception as error:  # noqa: BLE001
        return {"error": f"{type(error).__name__}: {error}"}


def main():
    args = sys.argv[1:]
    wanted = "--fetch" in args
    feeds = {}
    for arg in args:
        if arg == "--fetch":
            continue
        url, path = arg.split("=", 1)
        feeds[url] = {"podcastparser": read_podcastparser(url, path), "feedparser": read_feedparser(path)}
    fetched = {}
    if wanted:
        for feed in feeds.values():
            urls = [feed["podcastparser"].get("cover_url"), feed["feedparser"]["image"]]
            for episode in feed["podcastparser"].get("episodes", []):
                urls += [e["url"] for e in episode["enclosures"]]
            for entry in feed["feedparser"]["entries"]:
                urls += [e["href"] for e in entry["enclosures"]]
            for url in urls:
                if url and url not in fetched:
                    fetched[url] = fetch(url)
    json.dump({"feeds": feeds, "fetched": fetched}, sys.stdout, ensure_ascii=True)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
