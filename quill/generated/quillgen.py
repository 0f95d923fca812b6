#!/usr/bin/env python3
"""Generates the QUILL tables, structure classes and action calls of one protocol module.

Input: a module description (orla.quill, updateservice.quill; the format is described at the top of
orla.quill). Output, into OUT_DIR: <Module>.h (enum constants, structure classes, action call
declarations), <Module>Tables.cpp (names, enum lists, schemas, method table, services and the module
accessor) and <Module>Calls.cpp (the action call functions).

The generator checks the invariants the runtime relies on (sorted namespaces and names, rows sorted
by parent, contiguous enum types, one class per shape) and stops with a message naming the line.
"""

import argparse
import os
import shlex
import sys

VALUE_TYPES = {
    'Blank': 1, 'Blob': 2, 'Bool': 3, 'DateTime': 4, 'Int': 5, 'Long': 6, 'String': 7,
    'IPAddress': 8, 'MACAddress': 9, 'UUID': 10, 'IPv6Address': 11,
}
COMMON_ERRORS = ['_ErrorAbortedAction', '_ErrorDisallowedAction', '_ErrorInvalidInput', '_ErrorInvalidOutput',
                 '_ErrorNotReady', '_ErrorSessionVerification', '_ErrorUnauthorized', '_ErrorUnexpected',
                 '_ErrorUnknownAction', '_ErrorUnknownSession']

ROW_OPTIONAL, ROW_UNBOUNDED, ROW_REQUIRED, ROW_STRICT = 0x01, 0x02, 0x08, 0x20


class GenError(Exception):
    pass


def fail(line_no, message):
    raise GenError('line %d: %s' % (line_no, message))


class Member:
    """One node of a member tree as written in the description."""

    def __init__(self, name, ns, line_no):
        self.name = name
        self.ns = ns
        self.line_no = line_no
        self.kind = 'value'       # value, struct or list
        self.type_name = None     # value type or enum name (value members, value list items)
        self.item = None          # list: the item Member
        self.optional = False
        self.strict = False
        self.raw_flags = None
        self.shape = None
        self.children = []
        self.cls = None           # generated class for a struct (or a list's struct item)
        self.cls_view = False
        self.element = None
        self.type_id = None


class Action:
    def __init__(self, index, ns, name, line_no):
        self.index = index
        self.ns = ns
        self.name = name
        self.line_no = line_no
        self.flags = 0
        self.result_enum = None
        self.call = False
        self.errors = []
        self.disallowed = False
        self.input = None         # root Member of the input tree
        self.output = None        # root Member of the output tree
        self.input_path = []
        self.output_path = []
        self.output_members = None  # ORLA: members of the output struct (None = no output)


class Module:
    def __init__(self):
        self.name = None
        self.accessor = None
        self.encoding = None
        self.path = None
        self.namespaces = []      # (key, uri, cxx)
        self.services = []        # (key/name, [indexes])
        self.enums = {}           # number -> (name, [texts], line)
        self.shapes = {}          # name -> (Member holder with children, cls, view)
        self.actions = []


def tokenize(text, line_no):
    try:
        return shlex.split(text, comments=False, posix=True)
    except ValueError as error:
        fail(line_no, str(error))


def parse_member_line(text, parent_ns, line_no, module):
    if ':' not in text:
        fail(line_no, 'member line needs "name: TYPE"')
    head, rest = text.split(':', 1)
    name, ns = head.strip(), parent_ns
    if '@' in name:
        name, ns = name.split('@', 1)
    member = Member(name, ns, line_no)
    tokens = tokenize(rest, line_no)
    if not tokens:
        fail(line_no, 'missing type')
    kind = tokens.pop(0)
    if kind == 'struct':
        member.kind = 'struct'
    elif kind == 'list':
        if len(tokens) < 2:
            fail(line_no, '"list" needs an item type and an item name')
        item_type, item_name = tokens.pop(0), tokens.pop(0)
        item_ns = ns
        if '@' in item_name:
            item_name, item_ns = item_name.split('@', 1)
        member.kind = 'list'
        item = Member(item_name, item_ns, line_no)
        if item_type == 'struct':
            item.kind = 'struct'
        else:
            item.type_name = item_type
        member.item = item
    else:
        member.type_name = kind
    while tokens:
        token = tokens.pop(0)
        if token == 'optional':
            member.optional = True
        elif token == 'strict':
            member.strict = True
        elif token.startswith('flags='):
            member.raw_flags = int(token[6:], 0)
        elif token == '=':
            if not tokens:
                fail(line_no, '"=" needs a shape name')
            member.shape = tokens.pop(0)
        elif token == 'class':
            if not tokens:
                fail(line_no, '"class" needs a class name')
            target = member.item if member.kind == 'list' else member
            target.cls = tokens.pop(0)
            if tokens and tokens[0] == 'view':
                tokens.pop(0)
                target.cls_view = True
        else:
            fail(line_no, 'unknown word "%s"' % token)
    if member.shape and member.kind == 'list':
        member.item.shape = member.shape
        member.shape = None
    return member


def parse(path):
    module = Module()
    lines = []
    with open(path, encoding='utf-8') as handle:
        for number, raw in enumerate(handle, 1):
            text = raw.rstrip('\n')
            if '#' in text:
                # '#' starts a comment outside quotes; the descriptions never quote a '#'.
                text = text[:text.index('#')]
            if not text.strip():
                continue
            indent = len(text) - len(text.lstrip(' '))
            if indent % 2:
                fail(number, 'indentation must be a multiple of two spaces')
            lines.append((number, indent // 2, text.strip()))

    position = 0

    def read_children(level, parent_ns, target):
        nonlocal position
        while position < len(lines) and lines[position][1] >= level:
            number, depth, text = lines[position]
            if depth > level:
                fail(number, 'unexpected indentation')
            position += 1
            member = parse_member_line(text, parent_ns, number, module)
            holder = member.item if member.kind == 'list' else member
            if holder.kind == 'struct':
                read_children(level + 1, holder.ns, holder.children)
            elif position < len(lines) and lines[position][1] > level:
                fail(lines[position][0], 'a value member has no members')
            target.append(member)

    while position < len(lines):
        number, depth, text = lines[position]
        position += 1
        if depth != 0:
            fail(number, 'unexpected indentation')
        tokens = tokenize(text, number)
        word = tokens[0]
        if word == 'module':
            module.name, module.accessor, module.encoding = tokens[1], tokens[2], tokens[3]
            if module.encoding not in ('orla', 'vela'):
                fail(number, 'encoding must be orla or vela')
            if len(tokens) > 4:
                if tokens[4] != 'path' or len(tokens) != 6:
                    fail(number, 'expected "path PATH"')
                module.path = tokens[5]
        elif word == 'namespace':
            module.namespaces.append((tokens[1], tokens[2], None if tokens[3] == '-' else tokens[3]))
        elif word == 'service':
            indexes = []
            for token in tokens[2:]:
                if '-' in token:
                    low, high = token.split('-')
                    indexes.extend(range(int(low), int(high) + 1))
                else:
                    indexes.append(int(token))
            module.services.append((tokens[1], indexes))
        elif word == 'enum':
            number_value = int(tokens[1])
            if number_value in module.enums:
                fail(number, 'enum type -%d defined twice' % number_value)
            module.enums[number_value] = (tokens[2], tokens[3:], number)
        elif word == 'shape':
            shape = Member(tokens[1], None, number)
            shape.kind = 'struct'
            if len(tokens) > 2:
                if tokens[2] != 'class':
                    fail(number, 'expected "class CLASS"')
                shape.cls = tokens[3]
                shape.cls_view = len(tokens) > 4 and tokens[4] == 'view'
            # Shape members are parsed without a namespace; they take the one of their use.
            read_children(1, None, shape.children)
            module.shapes[shape.name] = shape
        elif word == 'action':
            action = Action(int(tokens[1]), tokens[2], tokens[3], number)
            rest = tokens[4:]
            while rest:
                token = rest.pop(0)
                if token == 'flags':
                    action.flags = int(rest.pop(0), 0)
                elif token == 'result':
                    action.result_enum = int(rest.pop(0))
                elif token == 'call':
                    action.call = True
                elif token == 'disallowed':
                    action.disallowed = True
                elif token == 'errors':
                    while rest and rest[0] != 'disallowed':
                        action.errors.append(rest.pop(0))
                else:
                    fail(number, 'unknown word "%s"' % token)
            while position < len(lines) and lines[position][1] == 1:
                sub_number, _, sub_text = lines[position]
                position += 1
                sub = tokenize(sub_text, sub_number)
                which = sub[0]
                if which not in ('input', 'output'):
                    fail(sub_number, 'expected input or output')
                if module.encoding == 'orla':
                    root = Member(None, action.ns, sub_number)
                    root.kind = 'struct'
                    if len(sub) == 3 and sub[1] == '=':
                        root.shape = sub[2]
                    elif len(sub) != 1:
                        fail(sub_number, 'expected "%s" or "%s = SHAPE"' % (which, which))
                    read_children(2, action.ns, root.children)
                else:
                    # A full tree from the document element, with the path to the caller's struct.
                    name, ns = sub[1], action.ns
                    if '@' in name:
                        name, ns = name.split('@', 1)
                    root = Member(name, ns, sub_number)
                    root.kind = 'struct'
                    words = sub[2:]
                    path = []
                    while words:
                        token = words.pop(0)
                        if token.startswith('flags='):
                            root.raw_flags = int(token[6:], 0)
                        elif token == 'path':
                            path, words = words, []
                        else:
                            fail(sub_number, 'unknown word "%s"' % token)
                    read_children(2, ns, root.children)
                    if which == 'input':
                        action.input_path = path
                    else:
                        action.output_path = path
                if which == 'input':
                    action.input = root
                else:
                    action.output = root
            module.actions.append(action)
        else:
            fail(number, 'unknown statement "%s"' % word)
    return module


def copy_member(member, ns):
    """A fresh copy of a shape member tree placed into namespace ns (unless it names its own)."""
    result = Member(member.name, member.ns or ns, member.line_no)
    for attribute in ('kind', 'type_name', 'optional', 'strict', 'raw_flags', 'shape', 'cls', 'cls_view'):
        setattr(result, attribute, getattr(member, attribute))
    if member.item:
        result.item = copy_member(member.item, member.item.ns or result.ns)
    result.children = [copy_member(child, result.ns) for child in member.children]
    return result


def expand_shapes(member, module, shape_stack=()):
    """Replaces "= SHAPE" by the shape's members (namespaced like the user) and takes its class."""
    holder = member.item if member.kind == 'list' else member
    if holder.shape:
        shape = module.shapes.get(holder.shape)
        if not shape:
            fail(holder.line_no, 'unknown shape "%s"' % holder.shape)
        if holder.shape in shape_stack:
            fail(holder.line_no, 'shape "%s" uses itself' % holder.shape)
        holder.children = [copy_member(child, holder.ns) for child in shape.children] + holder.children
        if shape.cls and not holder.cls:
            holder.cls, holder.cls_view = shape.cls, shape.cls_view
        shape_stack = shape_stack + (holder.shape,)
        holder.shape = None
    for child in holder.children:
        expand_shapes(child, module, shape_stack)


class Generator:
    def __init__(self, module):
        self.m = module
        self.ns_index = {}
        self.names = []
        self.element_ids = {}
        self.enum_lists = {}
        self.enum_names = {}
        self.classes = {}         # class name -> description
        self.class_order = []

    # ---- analysis

    def analyse(self):
        m = self.m
        uris = [uri for _, uri, _ in m.namespaces]
        if uris != sorted(uris):
            raise GenError('namespaces are not in strcmp order of their URIs')
        self.ns_index = {key: i for i, (key, _, _) in enumerate(m.namespaces)}
        indexes = [a.index for a in m.actions]
        if indexes != list(range(len(m.actions))):
            raise GenError('actions must be numbered 0, 1, 2... in order')
        for action in m.actions:
            if action.ns not in self.ns_index:
                fail(action.line_no, 'unknown namespace "%s"' % action.ns)
            if m.encoding == 'orla':
                self.build_orla_trees(action)
            for root in (action.input, action.output):
                expand_shapes(root, m)
        self.collect_names()
        self.build_enums()
        for action in m.actions:
            for root in (action.input, action.output):
                self.resolve(root, action)
            action.input_rows = self.rows(action.input)
            action.output_rows = self.rows(action.output)

    def build_orla_trees(self, action):
        """ORLA: the input root is the action element; the output is the fixed response shape."""
        if action.input is None:
            action.input = Member(None, action.ns, action.line_no)
            action.input.kind = 'struct'
        action.input.name = action.name
        action.input.raw_flags = 0
        output_root = action.output
        response = Member(action.name + 'Response', action.ns, action.line_no)
        response.kind = 'struct'
        response.raw_flags = ROW_REQUIRED
        result = Member('result', action.ns, action.line_no)
        result.type_name = '#result'
        result.raw_flags = ROW_REQUIRED
        error = Member('error', action.ns, action.line_no)
        error.type_name = 'String'
        error.raw_flags = ROW_REQUIRED | ROW_OPTIONAL
        side = Member('sideEffects', action.ns, action.line_no)
        side.kind = 'list'
        side.optional = True
        side.item = Member('string', action.ns, action.line_no)
        side.item.type_name = 'String'
        response.children = [result, error, side]
        if output_root is not None:
            output = Member('output', action.ns, action.line_no)
            output.kind = 'struct'
            output.shape = output_root.shape
            output.children = output_root.children
            if action.call:
                output.cls = action.name + 'OutputStruct'
            response.children.append(output)
            action.output_members = output
        action.output = response

    def walk(self, member):
        yield member
        if member.item:
            yield from self.walk(member.item)
        for child in member.children:
            yield from self.walk(child)

    def collect_names(self):
        pairs = set()
        for action in self.m.actions:
            for root in (action.input, action.output):
                for node in self.walk(root):
                    if node.ns not in self.ns_index:
                        fail(node.line_no, 'unknown namespace "%s"' % node.ns)
                    pairs.add((self.ns_index[node.ns], node.name))
        self.names = sorted(pairs, key=lambda pair: (pair[0], pair[1].encode('utf-8')))
        self.element_ids = {pair: i for i, pair in enumerate(self.names)}

    def build_enums(self):
        lists = {}
        for number, (name, texts, line_no) in self.m.enums.items():
            lists[number] = (name, texts)
        for action in self.m.actions:
            if action.result_enum is None:
                continue
            if action.result_enum in lists:
                fail(action.line_no, 'enum type -%d defined twice' % action.result_enum)
            common = [n for n in COMMON_ERRORS if action.disallowed or n != '_ErrorDisallowedAction']
            specific = sorted(action.errors, key=lambda text: text.encode('utf-8'))
            lists[action.result_enum] = (action.name + 'Result', ['OK', 'Error'] + specific + common)
        if sorted(lists) != list(range(1, len(lists) + 1)):
            raise GenError('enum types are not contiguous from -1: %s' % sorted(lists))
        self.enum_lists = lists
        self.enum_names = {name: number for number, (name, _) in lists.items()}

    def type_id(self, type_name, action, line_no):
        if type_name == '#result':
            return -action.result_enum
        if type_name in VALUE_TYPES:
            return VALUE_TYPES[type_name]
        if type_name in self.enum_names:
            return -self.enum_names[type_name]
        fail(line_no, 'unknown type "%s"' % type_name)

    def resolve(self, member, action):
        member.element = self.element_ids[(self.ns_index[member.ns], member.name)]
        if member.kind == 'value':
            member.type_id = self.type_id(member.type_name, action, member.line_no)
        else:
            member.type_id = 0
        if member.item:
            self.resolve(member.item, action)
        for child in member.children:
            self.resolve(child, action)

    # ---- schema rows

    def row_flags(self, member, is_item=False):
        if member.raw_flags is not None:
            return member.raw_flags
        if is_item:
            return ROW_OPTIONAL | ROW_UNBOUNDED
        flags = ROW_OPTIONAL if member.optional else 0
        if member.strict:
            flags |= ROW_STRICT
        return flags

    def rows(self, root):
        """Breadth-first rows, so that rows 1..n-1 are sorted by parent."""
        rows = [(0, root.element, 0, self.row_flags(root))]
        root.row = 0
        queue = [(root, 0)]
        while queue:
            node, index = queue.pop(0)
            children = [(node.item, True)] if node.kind == 'list' else [(c, False) for c in node.children]
            for child, is_item in children:
                rows.append((index, child.element, child.type_id, self.row_flags(child, is_item)))
                child.row = len(rows) - 1
                if child.kind != 'value':
                    queue.append((child, len(rows) - 1))
        parents = [row[0] for row in rows[1:]]
        if parents != sorted(parents):
            raise GenError('rows of %s are not sorted by parent' % root.name)
        return rows

    # ---- classes

    def add_class(self, name, member, cxx_ns, owning_element, extra=None):
        description = self.classes.get(name)
        signature = self.signature(member)
        if description:
            if description['signature'] != signature:
                fail(member.line_no, 'class %s is used for structs with different members' % name)
            return
        self.classes[name] = {
            'name': name, 'member': member, 'ns': cxx_ns, 'owning': owning_element, 'signature': signature,
            'extra': extra or {},
        }

    def signature(self, member):
        return tuple((c.element, c.type_id, c.kind, self.signature(c.item) if c.item else
                      self.signature(c)) for c in member.children)

    def cxx_namespace_of(self, member):
        key, _, cxx = self.m.namespaces[self.ns_index[member.ns]]
        if not cxx:
            fail(member.line_no, 'namespace %s has no C++ namespace for class %s' % (key, member.cls))
        return cxx

    def collect_classes(self):
        for action in self.m.actions:
            if not action.call:
                continue
            cxx = self.m.namespaces[self.ns_index[action.ns]][2]
            input_struct = self.follow(action.input, action.input_path)
            output_struct = self.follow(action.output, action.output_path)
            self.add_class(action.name + 'Struct', input_struct, cxx, input_struct.element)
            self.add_class(action.name + 'ResponseStruct', output_struct, cxx, output_struct.element,
                           {'response': action})
            for root in (action.input, action.output):
                for node in self.walk(root):
                    if node.cls and node.kind == 'struct':
                        owning = None if node.cls_view else -1
                        self.add_class(node.cls, node, self.cxx_namespace_of(node), owning)
        # Emit in dependency order: a class after every class its accessors return.
        visiting, done = set(), set()

        def visit(name):
            if name in done:
                return
            if name in visiting:
                raise GenError('classes depend on each other: %s' % name)
            visiting.add(name)
            for dependency in self.dependencies(self.classes[name]['member']):
                visit(dependency)
            visiting.discard(name)
            done.add(name)
            self.class_order.append(name)

        for name in sorted(self.classes):
            visit(name)

    def dependencies(self, member):
        for child in member.children:
            holder = child.item if child.kind == 'list' else child
            if holder.kind == 'struct' and holder.cls and holder.cls in self.classes:
                yield holder.cls

    def follow(self, root, path):
        node = root
        for name in path:
            matches = [c for c in node.children if c.name == name]
            if len(matches) != 1:
                fail(root.line_no, 'path step "%s" not found' % name)
            node = matches[0]
        return node

    # ---- output helpers

    def c_string(self, text):
        return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def identifier(text):
    out = ''.join(c if c.isalnum() else '_' for c in text)
    return 'k' + out


def accessor_name(name):
    return name[0].upper() + name[1:]


CXX_VALUE = {
    3: ('bool', 'Bool'), 4: ('int64_t', 'DateTime'), 5: ('int32_t', 'Int'), 6: ('int64_t', 'Long'),
}


class Emitter:
    def __init__(self, gen):
        self.g = gen
        self.m = gen.m

    def array_type(self, member):
        item = member.item
        if item.kind == 'struct':
            cls = item.cls if item.cls in self.g.classes else 'QUILL::Struct'
            return 'QUILL::StructArray<%s, %d>' % (self.qualified(cls), item.element)
        if item.type_id == 7:
            return 'QUILL::StringArray<%d>' % item.element
        return 'QUILL::Array<%d, %d>' % (item.element, item.type_id)

    def qualified(self, cls):
        if cls == 'QUILL::Struct':
            return cls
        return 'QUILL::%s::%s' % (self.g.classes[cls]['ns'], cls)

    def accessors(self, member):
        out = []
        for child in member.children:
            e, name = child.element, accessor_name(child.name)
            comment = '    // %s (%d)' % (child.name, e)
            out.append(comment)
            if child.kind == 'list':
                array = self.array_type(child)
                out.append('    %s Get%s() const { return %s(QUILL_XML_Get_Struct(node_, %d)); }' % (array, name, array, e))
                out.append('    %s Set%s(const %s& value) { return %s(SetStructMember(%d, value.Get())); }' % (
                    array, name, array, array, e))
                out.append('    %s Reset%s() { return %s(ResetStructMember(%d)); }' % (array, name, array, e))
                out.append('    bool Has%s() const { return QUILL_XML_Get_Struct(node_, %d) != nullptr; }' % (name, e))
            elif child.kind == 'struct':
                cls = self.qualified(child.cls) if child.cls in self.g.classes else 'QUILL::Struct'
                out.append('    %s Get%s() const { return %s(QUILL_XML_Get_Struct(node_, %d)); }' % (cls, name, cls, e))
                out.append('    %s Set%s(const %s& value) { return %s(SetStructMember(%d, value.Get())); }' % (
                    cls, name, cls, cls, e))
                out.append('    %s Reset%s() { return %s(ResetStructMember(%d)); }' % (cls, name, cls, e))
                out.append('    bool Has%s() const { return QUILL_XML_Get_Struct(node_, %d) != nullptr; }' % (name, e))
            else:
                t = child.type_id
                if t < 0:
                    out.append('    int32_t Get%s() const { return QUILL_XML_Get_Enum(node_, %d, %d, -1); }' % (name, e, t))
                    out.append('    bool Set%s(int32_t value) { return node_ && QUILL_XML_Set_Enum(node_, %d, %d, value); }' % (
                        name, e, t))
                    out.append('    bool Has%s() const { return QUILL_XML_Find_Enum(node_, %d, %d) != nullptr; }' % (
                        name, e, t))
                elif t in CXX_VALUE:
                    ctype, runtime = CXX_VALUE[t]
                    if t == 3:
                        out.append('    bool Get%s() const { return QUILL_XML_Get_Bool(node_, %d, 0) != 0; }' % (name, e))
                        out.append('    bool Set%s(bool value) { return node_ && QUILL_XML_Set_Bool(node_, %d, value ? 1 : 0); }' % (
                            name, e))
                    else:
                        out.append('    %s Get%s() const { return QUILL_XML_Get_%s(node_, %d, 0); }' % (ctype, name, runtime, e))
                        out.append('    bool Set%s(%s value) { return node_ && QUILL_XML_Set_%s(node_, %d, value); }' % (
                            name, ctype, runtime, e))
                    out.append('    bool Has%s() const { return QUILL_XML_Find_%s(node_, %d) != nullptr; }' % (name, runtime, e))
                elif t == 7:
                    out.append('    const char* Get%s() const { return QUILL_XML_Get_StringOr(node_, %d, nullptr); }' % (name, e))
                    out.append('    bool Set%s(const char* value) { return node_ && value && QUILL_XML_Set_String(node_, %d, value); }' % (
                        name, e))
                    out.append('    bool Has%s() const { return QUILL_XML_Find_String(node_, %d) != nullptr; }' % (name, e))
                elif t in (8, 9):
                    cls, runtime = ('QUILL::IPAddressValue', 'IPAddress') if t == 8 else ('QUILL::MACAddressValue', 'MACAddress')
                    out.append('    %s Get%s() const { return %s(QUILL_XML_Get_%s(node_, %d, QUILL::kZeroBytes)); }' % (
                        cls, name, cls, runtime, e))
                    out.append('    bool Set%s(const %s& value) {' % (name, cls))
                    out.append('        if (!node_) return false;')
                    out.append('        if (value.IsBlank()) return QUILL_XML_Set_Blank(node_, %d) != nullptr;' % e)
                    out.append('        return QUILL_XML_Set_%s(node_, %d, value.Address()) != nullptr;' % (runtime, e))
                    out.append('    }')
                    out.append('    bool Has%s() const { return QUILL_XML_Find_%s(node_, %d) != nullptr; }' % (name, runtime, e))
                elif t == 10:
                    out.append('    QUILL::UUIDValue Get%s() const { return QUILL::UUIDValue(QUILL_XML_Get_UUID(node_, %d, nullptr)); }' % (
                        name, e))
                    out.append('    bool Set%s(const QUILL::UUIDValue& value) { return node_ && QUILL_XML_Set_UUID(node_, %d, value.Bytes()); }' % (
                        name, e))
                    out.append('    bool Has%s() const { return QUILL_XML_Find_UUID(node_, %d) != nullptr; }' % (name, e))
                elif t == 11:
                    out.append('    const uint8_t* Get%s() const { return QUILL_XML_Get_IPv6Address(node_, %d, nullptr); }' % (name, e))
                    out.append('    bool Set%s(const uint8_t* value) { return node_ && value && QUILL_XML_Set_IPv6Address(node_, %d, value); }' % (
                        name, e))
                    out.append('    bool Has%s() const { return QUILL_XML_Find_IPv6Address(node_, %d) != nullptr; }' % (name, e))
                elif t == 2:
                    out.append('    const uint8_t* Get%s(uint32_t* length) const { return QUILL_XML_Get_Blob(node_, %d, length); }' % (
                        name, e))
                    out.append('    bool Set%s(const uint8_t* data, uint32_t length) { return node_ && QUILL_XML_Set_Blob(node_, %d, data, length); }' % (
                        name, e))
                    out.append('    bool Has%s() const { return QUILL_XML_Find_Blob(node_, %d) != nullptr; }' % (name, e))
                else:
                    raise GenError('no accessor for type %d' % t)
        return out

    def class_text(self, name):
        description = self.g.classes[name]
        member = description['member']
        out = ['// Wraps "%s" (element %d).' % (member.name, member.element)]
        out.append('class %s : public QUILL::Struct {' % name)
        out.append('public:')
        if description['owning'] is not None:
            out.append('    %s() : QUILL::Struct(int32_t(%d)) {}' % (name, description['owning']))
        out.append('    explicit %s(QUILL_Member* node) : QUILL::Struct(node) {}' % name)
        out.append('    %s(const %s&) = default;' % (name, name))
        out.append('    %s& operator=(const %s&) = default;' % (name, name))
        out.append('    ~%s() override = default;' % name)
        out.append('')
        out.extend(self.accessors(member))
        action = description['extra'].get('response')
        if action is not None and action.result_enum is None:
            out.append('')
            out.append('    // The reply\'s members as one "%s" document (for the log).' % member.name)
            out.append('    bool WriteXml(std::string* out, int32_t flags) const {')
            out.append('        return QUILL::Struct::WriteXml(%s()->methods[%d].outputSchema, out, flags, %d);' % (
                self.m.accessor, action.index, member.row))
            out.append('    }')
        out.append('};')
        return out

    def header(self):
        g, m = self.g, self.m
        out = ['// Generated by quill/generated/quillgen.py from %s.quill; do not edit.' % m.name.lower(),
               '#pragma once', '#include <cstdint>', '#include <string>', '',
               '#include "quill/client/Array.h"', '#include "quill/client/Device.h"', '#include "quill/client/Struct.h"',
               '#include "quill/client/Values.h"', '#include "quill/generated/Modules.h"', '#include "quill/runtime/Member.h"',
               '']
        # Action indexes.
        out.append('namespace QUILL {')
        out.append('// Indexes of the %s method table (the action index used by every caller).' % m.name)
        out.append('namespace %sAction {' % m.name)
        out.append('enum : int32_t {')
        for action in m.actions:
            out.append('    %s = %d,' % (action.name, action.index))
        out.append('    Count = %d' % len(m.actions))
        out.append('};')
        out.append('}  // namespace %sAction' % m.name)
        out.append('}  // namespace QUILL')
        out.append('')
        # Enum constants and classes, per C++ namespace in namespace order.
        by_ns = {}
        for number in sorted(g.enum_lists):
            name, texts = g.enum_lists[number]
            ns = self.enum_namespace(number)
            by_ns.setdefault(ns, {'enums': [], 'classes': []})['enums'].append((number, name, texts))
        for cls in g.class_order:
            by_ns.setdefault(g.classes[cls]['ns'], {'enums': [], 'classes': []})['classes'].append(cls)
        emitted = set()
        # Classes must follow their dependencies across namespaces, so emit in class order and
        # open a namespace block per run.
        for _, _, cxx in m.namespaces:
            if cxx:
                by_ns.setdefault(cxx, {'enums': [], 'classes': []})
        for ns in [n for _, _, n in m.namespaces if n in by_ns]:
            out.append('namespace QUILL {')
            out.append('namespace %s {' % ns)
            ns_index = [i for i, (_, _, cxx) in enumerate(m.namespaces) if cxx == ns][0]
            out.append('// Element ids of the names of this namespace.')
            out.append('namespace Element {')
            for element, (index, name) in enumerate(g.names):
                if index == ns_index:
                    out.append('constexpr int32_t k_%s = %d;' % (name, element))
            out.append('}  // namespace Element')
            for number, name, texts in by_ns[ns]['enums']:
                out.append('// Enum type -%d.' % number)
                out.append('struct %s {' % name)
                out.append('    enum : int32_t {')
                if len({identifier(text) for text in texts}) != len(texts):
                    raise GenError('enum %s has texts that give the same constant name' % name)
                for index, text in enumerate(texts):
                    out.append('        %s = %d,  // %s' % (identifier(text), index, g.c_string(text)))
                out.append('    };')
                out.append('    static constexpr int32_t kType = -%d;' % number)
                out.append('    static constexpr int32_t kCount = %d;' % len(texts))
                out.append('};')
            out.append('}  // namespace %s' % ns)
            out.append('}  // namespace QUILL')
            out.append('')
        for cls in g.class_order:
            ns = g.classes[cls]['ns']
            out.append('namespace QUILL {')
            out.append('namespace %s {' % ns)
            out.extend(self.class_text(cls))
            out.append('}  // namespace %s' % ns)
            out.append('}  // namespace QUILL')
            out.append('')
            emitted.add(cls)
        # Action calls.
        for action in m.actions:
            if not action.call:
                continue
            ns = m.namespaces[g.ns_index[action.ns]][2]
            out.append('namespace QUILL {')
            out.append('namespace %s {' % ns)
            out.append(self.call_declaration(action) + ';')
            out.append('}  // namespace %s' % ns)
            out.append('}  // namespace QUILL')
            out.append('')
        return '\n'.join(out) + '\n'

    def enum_namespace(self, number):
        # An enum lives in the namespace of the first action that uses it.
        for action in self.m.actions:
            for root in (action.input, action.output):
                for node in self.g.walk(root):
                    if node.type_id == -number:
                        return self.m.namespaces[self.g.ns_index[action.ns]][2]
        return self.m.namespaces[self.g.ns_index[self.m.actions[0].ns]][2]

    def call_declaration(self, action):
        name = action.name
        if action.result_enum is None:
            return 'int %s(QUILL::ITarget* target, const %sStruct* input, %sResponseStruct* response, int timeoutSeconds)' % (
                name, name, name)
        has_input = bool(action.input.children)
        if has_input:
            return ('int %s(QUILL::ITarget* target, const %sStruct* input, %sResponseStruct* response, int* result, '
                    'int timeoutSeconds)' % (name, name, name))
        return 'int %s(QUILL::ITarget* target, %sResponseStruct* response, int* result, int timeoutSeconds)' % (
            name, name)

    def calls(self):
        m = self.m
        out = ['// Generated by quill/generated/quillgen.py from %s.quill; do not edit.' % m.name.lower(),
               '#include "quill/generated/%s.h"' % m.name, '', '#include "quill/client/Action.h"', '']
        for action in m.actions:
            if not action.call:
                continue
            ns = m.namespaces[self.g.ns_index[action.ns]][2]
            out.append('namespace QUILL {')
            out.append('namespace %s {' % ns)
            out.append(self.call_declaration(action) + ' {')
            if action.result_enum is None:
                out.append('    if (!target) return QUILL_CLIENT_INVALID_ARG;')
                out.append('    return target->Call(timeoutSeconds, %s(), %d, input ? input->Get() : nullptr,' % (
                    m.accessor, action.index))
                out.append('                        response ? response->Get() : nullptr);')
            elif action.input.children:
                out.append('    return QUILL::CallAction(target, %s(), %d, input ? input->Get() : nullptr, response, result,' % (
                    m.accessor, action.index))
                out.append('                             timeoutSeconds);')
            else:
                out.append('    if (!target) return QUILL_CLIENT_INVALID_ARG;')
                out.append('    %sStruct input;' % action.name)
                out.append('    return QUILL::CallAction(target, %s(), %d, input.Get(), response, result, timeoutSeconds);' % (
                    m.accessor, action.index))
            out.append('}')
            out.append('}  // namespace %s' % ns)
            out.append('}  // namespace QUILL')
            out.append('')
        return '\n'.join(out) + '\n'

    def tables(self):
        g, m = self.g, self.m
        out = ['// Generated by quill/generated/quillgen.py from %s.quill; do not edit.' % m.name.lower(),
               '#include <cstddef>', '', '#include "quill/generated/Modules.h"', '#include "quill/runtime/Schema.h"', '',
               'namespace {', '']
        out.append('const char* const kNamespaces[] = {')
        for _, uri, _ in m.namespaces:
            out.append('    %s,' % g.c_string(uri))
        out.append('};')
        out.append('')
        out.append('// The position of a name is its element id.')
        out.append('const QUILL_SchemaName kNames[] = {')
        for index, (ns, name) in enumerate(g.names):
            out.append('    {%d, %s},  // %d' % (ns, g.c_string(name), index))
        out.append('};')
        out.append('')
        for number in sorted(g.enum_lists):
            name, texts = g.enum_lists[number]
            out.append('const char* const kEnum%d[] = {%s, nullptr};  // %s' % (
                number, ', '.join(g.c_string(t) for t in texts), name))
        out.append('const char* const* const kEnumLists[] = {%s};' % ', '.join(
            'kEnum%d' % n for n in sorted(g.enum_lists)))
        out.append('')
        for action in m.actions:
            for which, rows in (('Input', action.input_rows), ('Output', action.output_rows)):
                out.append('const QUILL_SchemaRow k%s%sRows[] = {' % (action.name, which))
                for parent, element, type_id, flags in rows:
                    out.append('    {%d, %d, %d, 0x%02x},  // %s' % (parent, element, type_id, flags, g.names[element][1]))
                out.append('};')
                out.append('const QUILL_Schema k%s%s = {%d, kNamespaces, %d, kNames, %d, k%s%sRows, kEnumLists};' % (
                    action.name, which, len(m.namespaces), len(g.names), len(rows), action.name, which))
            for which, root, path in (('Input', action.input, action.input_path),
                                      ('Output', action.output, action.output_path)):
                if path:
                    ids = []
                    node = root
                    for step in path:
                        node = [c for c in node.children if c.name == step][0]
                        ids.append(node.element)
                    out.append('const int32_t k%s%sPath[] = {%s, -1};' % (action.name, which, ', '.join(map(str, ids))))
            out.append('')
        out.append('const QUILL_MethodInfo kMethods[] = {')
        for action in m.actions:
            ns_uri = m.namespaces[g.ns_index[action.ns]][1]
            uri = ns_uri + ('' if ns_uri.endswith('/') else '/') + action.name
            path = g.c_string(m.path) if m.path else 'nullptr'
            in_path = ('k%sInputPath, %d' % (action.name, len(action.input_path) + 1)) if action.input_path else 'nullptr, 0'
            out_path = ('k%sOutputPath, %d' % (action.name, len(action.output_path) + 1)) if action.output_path else 'nullptr, 0'
            if action.result_enum is None:
                result = '-1, 0, -1, -1'
            else:
                result_element = g.element_ids[(g.ns_index[action.ns], 'result')]
                result = '%d, %d, 0, 0' % (result_element, -action.result_enum)
            out.append('    {"POST", %s, %s, &k%sInput, %s, &k%sOutput, %s, 0x%x, %s},  // %d' % (
                path, g.c_string(uri), action.name, in_path, action.name, out_path, action.flags, result, action.index))
        out.append('    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0},')
        out.append('};')
        out.append('')
        services = 'nullptr'
        if m.services:
            for position, (service, indexes) in enumerate(m.services):
                out.append('const QUILL_MethodInfo* const kService%dMethods[] = {%s, nullptr};' % (
                    position, ', '.join('&kMethods[%d]' % i for i in indexes)))
            out.append('const QUILL_Service kServices[] = {')
            for position, (service, indexes) in enumerate(m.services):
                key, name = service.split('/')
                out.append('    {%s, kService%dMethods},' % (g.c_string(m.namespaces[g.ns_index[key]][1] + name), position))
            out.append('    {nullptr, nullptr},')
            out.append('};')
            services = 'kServices'
        out.append('')
        out.append('const QUILL_Module kModule = {%s, kMethods};' % services)
        out.append('')
        out.append('}  // namespace')
        out.append('')
        out.append('const QUILL_Module* %s() { return &kModule; }' % m.accessor)
        return '\n'.join(out) + '\n'


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as handle:
            if handle.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as handle:
        handle.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('description')
    parser.add_argument('out_dir')
    parser.add_argument('--summary', action='store_true', help='print the counts of the generated tables')
    args = parser.parse_args()
    try:
        module = parse(args.description)
        gen = Generator(module)
        gen.analyse()
        gen.collect_classes()
        emitter = Emitter(gen)
        header, tables, calls = emitter.header(), emitter.tables(), emitter.calls()
    except GenError as error:
        sys.exit('%s: %s' % (args.description, error))
    os.makedirs(args.out_dir, exist_ok=True)
    write_if_changed(os.path.join(args.out_dir, module.name + '.h'), header)
    write_if_changed(os.path.join(args.out_dir, module.name + 'Tables.cpp'), tables)
    write_if_changed(os.path.join(args.out_dir, module.name + 'Calls.cpp'), calls)
    if args.summary:
        print('%s: %d namespaces, %d names, %d enum types, %d actions, %d classes' % (
            module.name, len(module.namespaces), len(gen.names), len(gen.enum_lists), len(module.actions),
            len(gen.classes)))


if __name__ == '__main__':
    main()
