#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/: small inputs in the shapes the test fixtures
use, a few hundred bytes each. Run again after changing a seed; the fuzzers grow their own
corpora in scratch directories, never here."""
import pathlib
import struct

root = pathlib.Path(__file__).resolve().parent / "corpus"


def utf16(text):
    return text.encode("utf-16-le", "surrogatepass")


def corner(title, site="S", corner_site="C"):
    return ('{"id":1,"title":"%s","radio_broadcast":"R1","corner_name":"x","thumbnail_url":"u",'
            '"onair_date":"d","series_site_id":"%s","corner_site_id":"%s"}' % (title, site, corner_site))


ID15 = "[ra]e:1;2026-12-01T06:00:00+09:00_2026-12-01T06:15:00+09:00"


def episode(title, date, url, cid=None):
    members = '"program_title":"%s","onair_date":"%s","stream_url":"%s"' % (title, date, url)
    if cid is not None:
        members += ',"aa_contents_id":"%s"' % cid
    return "{" + members + "}"


def box(kind, body=b""):
    return struct.pack(">I", 8 + len(body)) + kind + body


def item(kind, text):
    return box(kind, box(b"data", struct.pack(">II", 1, 0) + text.encode()))


def m4a(udta, faststart=False):
    """The layout of ffmpeg's ipod muxer, with a track cut down to its handler and sample times."""
    trak = box(b"trak", box(b"mdia", box(b"mdhd", bytes(12) + struct.pack(">I", 48000) + bytes(8)) +
                                      box(b"hdlr", bytes(8) + b"soun" + bytes(13)) +
                                      box(b"minf", box(b"stbl", box(b"stts", struct.pack(">IIII", 0, 1, 47, 1024))))))
    moov = box(b"moov", box(b"mvhd", bytes(12) + struct.pack(">II", 1000, 1000) + bytes(80)) + trak + udta)
    head = box(b"ftyp", b"M4A \0\0\2\0M4A isomiso2")
    mdat = box(b"mdat", bytes(32))
    return head + moov + mdat if faststart else head + box(b"free") + mdat + moov


def itunes(items):
    return box(b"udta", box(b"meta", bytes(4) + box(b"hdlr", bytes(8) + b"mdirappl" + bytes(9)) + box(b"ilst", items)))


TAGS = (item(b"\xa9nam", "ラジオ英会話 第10回") + item(b"\xa9ART", "ラジオ英会話") + item(b"\xa9alb", "ラジオ英会話") +
        item(b"\xa9day", "2026-12-14") + item(b"\xa9too", "Lavf59.27.100") + item(b"tven", ID15))

seeds = {
    "keys_file": {
        "bom_crlf": b"\xef\xbb\xbf\xe3\x82\xb8\xe3\x83\xa3\xe3\x82\xba\r\n\r\nNews\r\n",
        "mixed_breaks": b"a\nb\r\nc\rd\n\re",
        "two_marks": b"\xef\xbb\xbf\xef\xbb\xbfkey",
        "latin1": b"caf\xe9\n",
        "surrogate": b"\xed\xa0\x80\n",
        "empty": b"",
    },
    "ffmpegdir_file": {
        "plain": b"/usr/bin\nmore\n",
        "utf8_mark": b"\xef\xbb\xbf/opt/ffmpeg/bin\r\n",
        "utf16le": b"\xff\xfe" + utf16("/usr/bin\r\nx"),
        "utf16be": b"\xfe\xff" + "/usr/bin\n".encode("utf-16-be"),
        "odd_utf16": b"\xff\xfe/\x00u",
        "empty": b"",
        "break_only": b"\r\n",
    },
    "feed_body": {
        "crlf_json": b'{"corners":[\r\n{"title":"A\r\nB"}\r\n]}\r\n',
        "bom": b"\xef\xbb\xbf{\"episodes\":[]}",
        "bom_only": b"\xef\xbb\xbf",
        "shift_jis": b"\x82\xa0\x82\xa2",
        "lone_breaks": b"A\r\nB\r\nC\rD\n",
    },
    "series_search": {
        "plain": ("News\n" + '{"count":2,"corners":[%s,%s]}' % (corner("News at six", "s1", "c1"),
                                                                  corner("Music", "s2", "c2"))).encode(),
        "japanese": ("音楽\n" + '{"corners":[%s]}' % corner("朝の音楽", "0164", "01")).encode(),
        "two_turns": ("a\n" + '{"corners":[{"1":1,"2":"a","3":0,"4":0,"5":0,"6":0,"7":"s","8":"c",'
                      '"9":2,"10":"ab","11":0,"12":0,"13":0,"14":0,"15":"s2","16":"c2"}]}').encode(),
        "short_corners": ("x*\n" + '{"CORNERS":[{"id":1},{"id":1,"title":"x"},[1],null,'
                          '{"a":1,"b":"x","c":{},"d":[],"e":null,"f":1,"g":"s"}]}').encode(),
        "cast_error": ("T\n" + '{"corners":[%s,{"id":1,"title":7}]}' % corner("T")).encode(),
        "bad_keyword": ("(\n" + '{"corners":[%s]}' % corner("T")).encode(),
        "not_json": b"News\n<html><body>404</body></html>",
        "escapes": ("\\w+\n" + '{"corners":[%s]}' % corner("\\u3042\\ud83d\\ude00\\t\\\"", "\\u0026", "a#b")).encode(),
    },
    "episode_list": {
        "plain": ('{"id":7,"title":"series","episodes":[%s,%s]}' % (
            episode("T1", "D1", "https://127.0.0.1/a.m3u8", ID15), episode("T2", "D2", "u2"))).encode(),
        "order_and_nulls": b'{"episodes":[{"onair_date":"D","program_title":"T"},{"stream_url":null},1,"x",[]]}',
        "containers": b'{"episodes":[{"program_title":"T","extra":{"program_title":"X"},"onair_date":["Z"],'
                      b'"stream_url":{"stream_url":"V"},"aa_contents_id":{},"tail":"U"}]}',
        "bad_id": b'{"episodes":[{"program_title":"A","aa_contents_id":"x;2025-13-01T00:00:00Z_2025-01-01T01:00:00Z"}]}',
        "cast": b'{"Episodes":[{"program_title":true}]}',
        "truncated": b'{"episodes":[{"program_title":"T"',
    },
    "episode_duration": {
        "id15": b"\x00" + ID15.encode(),
        "no_marker": b"\x00" + b"2024-05-01T06:00:00Z",
        "basic_form": b"\x00" + b"a;20240501T060000Z_20240501T061500Z",
        "fraction": b"\x00" + b"x;2024-05-01T06:00:00.5+09:00_2024-05-01T06:00:10.0+09:00",
        "bad_offset": b"\x00" + b"x;2024-05-01T06:00:00+24:00_2024-05-01T06:00:00+24:00",
        "structured": b"\x01" + struct.pack("<QHHQHH", 1_714_500_000, 0, 540, 1_714_500_900, 0, 540) + b"[ra]e:1",
    },
    "recording_file_name": {
        "japanese": utf16("朝の音楽 第1回"),
        "forbidden": utf16('AC/DC: Live*?<>|\\"\t\x7f\x85'),
        "leading_dash": utf16("-y -i evil"),
        "long": utf16("あ" * 90),
        "emoji_at_limit": utf16("a" * 247 + "\U0001F600"),
        "lone_surrogate": b"\x00\xd8a\x00",
    },
    "record_args": {
        "plain": bytes([27]) + utf16("https://127.0.0.1/a.m3u8") + b"\x00\x00" + utf16("Title"),
        "quotes": bytes([5]) + utf16('a b"c') + utf16('He said "hi" \\'),
        "dash": bytes([2]) + utf16("-x") + utf16("-metadata"),
    },
    "series_url": {
        "plain": bytes([4]) + utf16("0164") + utf16("01"),
        "injection": bytes([10]) + utf16("a&b=c#frag") + utf16("x?y=1 z/../"),
        "unicode": bytes([2]) + utf16("音楽") + b"\x00\xd8",
    },
    "mp4_tags": {
        "ffmpeg": m4a(itunes(TAGS)),
        "faststart": m4a(itunes(TAGS), faststart=True),
        "no_tags": m4a(b""),
        "cover": m4a(itunes(item(b"tven", "id") + box(b"covr", box(b"data", struct.pack(">II", 14, 0) + bytes(64))))),
        "mdta_keys": m4a(box(b"udta", box(b"meta", bytes(4) + box(b"hdlr", bytes(8) + b"mdta" + bytes(13)) +
                                          box(b"keys", struct.pack(">II", 0, 1) + struct.pack(">I", 18) + b"mdtaepisode_id") +
                                          box(b"ilst", box(struct.pack(">I", 1), box(b"data", struct.pack(">II", 1, 0) + b"id")))))),
        "freeform": m4a(itunes(box(b"----", box(b"mean", bytes(4) + b"com.apple.iTunes") +
                                   box(b"name", bytes(4) + b"episode_id") + box(b"data", struct.pack(">II", 1, 0) + b"id")))),
        "wide_size": box(b"ftyp", b"M4A ") + struct.pack(">I4sQ", 1, b"moov", 16 + len(itunes(TAGS))) + itunes(TAGS),
        "cut": m4a(itunes(TAGS))[:-40],
    },
    "cookie_jar": {
        "basic": b"s\x00a=1; Path=/\nh\x00\nh\x01\nh\x03\n",
        "domain": b"s\x00=x; Domain=example.jp\ns\x03=y; Domain=example.jp\nh\x01\n",
        "expiry": b"s\x00a=1; Max-Age=60\nt\x0061\nh\x00\ns\x00b=2; Expires=Wed, 21 Oct 2015 07:28:00 GMT\nh\x00\n",
        "secure": b"s\x03a=1; Secure\ns\x02b=2; Domain=127.0.0.1; Path=/radio-api\nh\x02\n",
    },
}

for target, files in seeds.items():
    directory = root / target
    directory.mkdir(parents=True, exist_ok=True)
    for name, data in files.items():
        (directory / name).write_bytes(data)
