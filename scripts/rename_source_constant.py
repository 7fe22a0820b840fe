#!/usr/bin/env python3
"""Gives each .cpp file's DebugMessage source constant a per-file name.

A .cpp that defines `c_source` or `c_sourcePath` (`... c_source = "..."`)
gets every use of that word renamed to c_<stem in lowerCamel>Source:
the leading capitals of the file stem are lowered (the last one stays
capital when a lower-case letter follows), non-alphanumerics dropped.
ServerChat.cpp -> c_serverChatSource, AIMain.cpp -> c_aiMainSource,
GLDevice.cpp -> c_glDeviceSource. The engine's libraries compile as unity
batches in CI, where two files' c_source would clash; run it on new files:
  python3 scripts/rename_source_constant.py $(git ls-files 'src/*.cpp')
A file without such a constant is left alone.
"""
import re, sys, os

def camel(stem):
    stem = re.sub(r'[^A-Za-z0-9]', '', stem)
    m = re.match(r'[A-Z]+', stem)
    if not m:
        return stem
    run = m.group(0)
    rest = stem[len(run):]
    if len(run) > 1 and rest[:1].islower():
        return run[:-1].lower() + run[-1] + rest
    return run.lower() + rest

for path in sys.argv[1:]:
    text = open(path, encoding='utf-8').read()
    new_name = 'c_' + camel(os.path.splitext(os.path.basename(path))[0]) + 'Source'
    changed = text
    for old in ('c_sourcePath', 'c_source'):
        if re.search(r'\b' + old + r'\s*=', changed):
            changed = re.sub(r'\b' + old + r'\b', new_name, changed)
    if changed != text:
        open(path, 'w', encoding='utf-8').write(changed)
        print(path, '->', new_name)
