#!/usr/bin/env python3
"""debian_changelog.py METAINFO PACKAGE "NAME <MAIL>" OUT.gz

Writes the packages' changelog from the releases of the store metadata, newest first:
each release's paragraphs and list items become the entries of one version. The
output is compressed without a name or time stamp, so the same input gives the same
bytes on every build.
"""
import datetime
import gzip
import sys
import textwrap
import xml.etree.ElementTree as ET


def entries(release):
    description = release.find('description')
    if description is None:
        return ['New version.']
    texts = []
    for element in description:
        if element.tag == 'p':
            texts.append(element)
        elif element.tag in ('ul', 'ol'):
            texts.extend(element.findall('li'))
    return [' '.join(''.join(t.itertext()).split()) for t in texts] or ['New version.']


def main():
    metainfo, package, maintainer, out = sys.argv[1:5]
    releases = ET.parse(metainfo).getroot().findall('./releases/release')
    if not releases:
        sys.exit('debian_changelog.py: no releases in ' + metainfo)
    parts = []
    for release in releases:
        version = release.get('version')
        day = datetime.datetime.strptime(release.get('date'), '%Y-%m-%d')
        stamp = day.replace(tzinfo=datetime.timezone.utc).strftime('%a, %d %b %Y %H:%M:%S +0000')
        lines = [f'{package} ({version}) unstable; urgency=medium', '']
        for text in entries(release):
            lines += textwrap.wrap(text, width=78, initial_indent='  * ', subsequent_indent='    ')
        lines += ['', f' -- {maintainer}  {stamp}', '']
        parts.append('\n'.join(lines))
    data = '\n'.join(parts).encode('utf-8')
    with open(out, 'wb') as raw:
        with gzip.GzipFile(filename='', mode='wb', fileobj=raw, compresslevel=9, mtime=0) as z:
            z.write(data)


if __name__ == '__main__':
    main()
