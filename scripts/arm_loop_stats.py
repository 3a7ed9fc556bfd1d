#!/usr/bin/env python3
# Inner-loop statistics and a simple issue-cycle model for the NEON kernels.
# usage: arm_loop_stats.py <cross objdump> <object file> [--list PATTERN]
# e.g.   scripts/arm_loop_stats.py arm-linux-gnueabihf-objdump \
#          build-armv7/src/CMakeFiles/wqcsc_objects.dir/kernels/neon/inverse.cpp.o
# For each function: the smallest strongly connected region of its control
# flow graph that contains a full-vector block store (the block loop).
import re, subprocess, sys, collections
objdump, obj = sys.argv[1], sys.argv[2]
listpat = sys.argv[4] if len(sys.argv) > 4 and sys.argv[3] == '--list' else None
out = subprocess.run([objdump, '-d', '--no-show-raw-insn', '-C', obj], capture_output=True, text=True).stdout
funcs = collections.OrderedDict(); cur = None
for line in out.splitlines():
    m = re.match(r'^([0-9a-f]+) <(.*)>:$', line)
    if m: cur = m.group(2); funcs[cur] = []; continue
    m = re.match(r'^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$', line)
    if m and cur:
        args = m.group(3)
        if '.word' in m.group(2) or m.group(2).startswith('.'): continue
        funcs[cur].append((int(m.group(1), 16), m.group(2), re.sub(r'\s*(@|//|;).*$', '', re.sub(r'\s*<.*>', '', args)).strip()))
BR = re.compile(r'^(b|b\.\w+|b(eq|ne|cs|cc|hs|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le))(\.[nw])?$|^(cbz|cbnz|tbz|tbnz)$')
def is_block_store(o, g):
    if o.startswith(('vst4.8', 'vst3.8', 'vst1.8')) and '[' not in g.split(',')[0]: return True
    if o in ('st4', 'st3', 'st1') and not re.search(r'\}\[\d', g) and '.8b' in g: return True
    if o == 'str' and re.match(r'd\d+,', g): return True
    return False
def reglist(g):
    m = re.match(r'\{([^}]*)\}', g)
    if not m: return 1
    n = 0
    for part in m.group(1).split(','):
        r = re.match(r'\s*d(\d+)-d(\d+)', part)
        n += int(r.group(2)) - int(r.group(1)) + 1 if r else 1
    return n
def neon_cycles(o, g):
    if not o.startswith('v') and re.search(r'\bv\d+\.', g) or not o.startswith('v') and re.match(r'^[bhsdq]\d+,', g) and not o.startswith(('ldr', 'str')) or o in ('st1', 'st3', 'st4', 'ld1') or (o in ('ldr', 'str') and re.match(r'^[dq]\d+,', g)):
        return 1
    if not o.startswith('v'): return None
    if o.startswith(('vld', 'vst')):
        if re.match(r'\{d\d+\[\d\]', g): return 1
        if o.startswith(('vldr', 'vstr')): return 1
        if o.startswith(('vldm', 'vstm')): return reglist(g.split(',', 1)[1].strip())
        return reglist(g)
    # Multiply-long by 16-bit elements: four 16 x 16 products per cycle.
    if re.match(r'^v(mull|mlal|mlsl)\.[su]16$', o): return 1
    dst = g.split(',')[0].strip()
    return 2 if dst.startswith('q') else 1
def loop_body(ins):
    n = len(ins); idx = {a: i for i, (a, _, _) in enumerate(ins)}
    succ = [[] for _ in range(n)]
    for i, (a, o, g) in enumerate(ins):
        term = o in ('bx', 'ret') or 'pc}' in g or (o.startswith('pop') and 'pc' in g) or (o.startswith('ldm') and 'pc' in g)
        if BR.match(o):
            m = re.search(r'\b([0-9a-f]+)\b', g.split(',')[-1])
            if m and int(m.group(1), 16) in idx: succ[i].append(idx[int(m.group(1), 16)])
            if o not in ('b', 'b.n', 'b.w') and i + 1 < n: succ[i].append(i + 1)
        elif not term and i + 1 < n: succ[i].append(i + 1)
    # Natural loops of the back edges u -> h (h at or before u): h plus every
    # instruction that reaches u without passing through h.
    pred = [[] for _ in range(n)]
    for u in range(n):
        for v in succ[u]: pred[v].append(u)
    best = None
    for u in range(n):
        for h in succ[u]:
            if h > u: continue
            body = {h}; work = [u]
            while work:
                x = work.pop()
                if x in body: continue
                body.add(x); work.extend(pred[x])
            if any(is_block_store(ins[i][1], ins[i][2]) for i in body) and (best is None or len(body) < len(best)):
                best = body
    return [ins[i] for i in sorted(best)] if best else None
for name, ins in funcs.items():
    body = loop_body(ins)
    if not body: continue
    short = re.sub(r'\(anonymous namespace\)::|wqcsc::neon::|\(wqcsc::(Layout|Order)\)|^void ', '', name)
    short = re.sub(r'\(int.*$', '', short)
    if listpat and re.search(listpat, short):
        for a, o, g in body: print(f'{a:6x}  {o:10s} {g}')
        continue
    blocks = sum(1 for _, o, g in body if is_block_store(o, g) and (o.startswith('vst1') or o == 'st1' or not short.startswith('pair')))
    if short.startswith('pair'): blocks = sum(1 for _, o, g in body if is_block_store(o, g)) // 2
    neon = [neon_cycles(o, g) for _, o, g in body]
    nn = sum(1 for x in neon if x is not None); ni = len(body) - nn; ncyc = sum(x for x in neon if x is not None)
    stack = sum(1 for _, o, g in body if re.search(r'\bsp\b', g))
    moves = sum(1 for _, o, g in body if (o == 'vorr' and len(set(re.findall(r'[dq]\d+', g))) == 2) or (o in ('vmov', 'mov') and re.match(r'^[vq]\d+\.\d+b, v', g)))
    print(f'{short}\t{blocks}\t{len(body)}\t{nn}\t{ni}\t{stack}\t{moves}\t{ncyc}')
