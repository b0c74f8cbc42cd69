// Runs in every page before the page's own scripts, and turns its <object classid="clsid:..."> elements into controls.
// It talks to the container through prompt(), the one call that makes a page wait for an answer. The password tells
// these prompts from those of the page and its frames. bridge_protocol.h describes the messages.
password => {
    'use strict';

    const METHOD = 0, GET = 1, PUT = 2;
    const EXTERNAL = 0;
    const E_FAIL = 0x80004005 | 0;
    const LAYOUT_CHECK_MS = 250;

    const ask = window.prompt.bind(window);
    const hosted = new Map();       // element -> {id, box}
    const refused = new WeakSet();  // elements that keep their fallback content
    let lastId = EXTERNAL;

    function encode(value) {
        if (value === undefined || value === null) return 'e';
        if (typeof value === 'boolean') return 'b' + Number(value);
        if (typeof value === 'number') return 'n' + value;
        return 's' + encodeURIComponent(String(value).toWellFormed());
    }

    function decode(field) {
        const text = decodeURIComponent(field.slice(1));
        return {b: text === '1', n: Number(text), s: text}[field[0]];
    }

    // A page that is being left may not prompt, which counts as E_FAIL.
    function send(...request) {
        const answer = ask(password, request.map(encode).join(' ')) ?? encode(E_FAIL);
        const [result, ...values] = answer.split(' ').map(decode);
        return {failed: result < 0, result, values};
    }

    function invoke(id, member, name, kind, args) {
        const {failed, result, values} = send('invoke', id, member, kind, ...args);
        if (!failed) return values[0];
        const error = new Error(`${name} failed: 0x${(result >>> 0).toString(16).toUpperCase()}`);
        error.number = result;
        throw error;
    }

    // Whether a property can be read or written is for the object to say.
    function addMembers(target, id) {
        const description = send('describe', id).values;
        while (description.length > 0) {
            const [member, kind, name] = description.splice(0, 3);
            const call = (how, ...args) => invoke(id, member, name, how, args);
            const access = kind === METHOD ? {value: (...args) => call(METHOD, ...args)}
                                           : {get: () => call(GET), set: value => call(PUT, value)};
            Object.defineProperty(target, name, {...access, configurable: true});
        }
        return target;
    }

    // Inside the border and the padding, relative to the view.
    function contentBox(element) {
        const style = getComputedStyle(element);
        if (style.visibility !== 'visible') return [0, 0, 0, 0];
        const outer = element.getBoundingClientRect();
        const inset = side => parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`]) || 0;
        const [left, top, right, bottom] = [
            outer.left + inset('Left'), outer.top + inset('Top'),
            outer.right - inset('Right'), outer.bottom - inset('Bottom'),
        ].map(Math.round);
        return [left, top, right - left, bottom - top];
    }

    // The first placing activates the control; false when that fails.
    function place(element) {
        const control = hosted.get(element);
        const box = contentBox(element);
        if (String(box) === control.box) return true;
        control.box = String(box);
        return !send('place', control.id, ...box).failed;
    }

    function placeAll() {
        for (const element of hosted.keys()) place(element);
    }

    const sizes = new ResizeObserver(placeAll);

    function host(element) {
        const id = ++lastId;
        const classId = element.getAttribute('classid').slice('clsid:'.length).trim();
        const params = [...element.querySelectorAll(':scope > param')].flatMap(param => [param.name, param.value]);
        const {failed, values: [width, height]} = send('create', id, classId, ...params);
        if (failed) return false;

        hosted.set(element, {id});
        element.toggleAttribute('data-hosted', true);
        element.style.setProperty('--extent-width', `${width}px`);
        element.style.setProperty('--extent-height', `${height}px`);
        if (!place(element)) {
            release(element);
            return false;
        }
        addMembers(element, id);
        sizes.observe(element);
        return true;
    }

    function release(element) {
        send('remove', hosted.get(element).id);
        hosted.delete(element);
        sizes.unobserve(element);
        element.removeAttribute('data-hosted');
    }

    // The parser may pause inside an element, before its <param>s. It is past the end once anything follows.
    function isComplete(element) {
        for (let node = element; node; node = node.parentNode) {
            if (node.nextSibling) return true;
        }
        return document.readyState !== 'loading';
    }

    // Old controls go before new ones come, since a control may not tolerate a second of its kind.
    function update() {
        for (const element of hosted.keys()) {
            if (!element.isConnected) release(element);
        }
        for (const element of document.querySelectorAll('object[classid^="clsid:" i]')) {
            const isSettled = refused.has(element) || hosted.has(element) || element.matches('[data-hosted] *');
            if (!isSettled && isComplete(element) && !host(element)) refused.add(element);
        }
        placeAll();
    }

    // Observers are served before the parser runs the next script, so that script finds the control ready.
    new MutationObserver(update).observe(document, {childList: true, subtree: true, attributes: true});
    document.addEventListener('readystatechange', update);
    addEventListener('scroll', placeAll, {capture: true, passive: true});
    addEventListener('resize', placeAll);
    setInterval(placeAll, LAYOUT_CHECK_MS);  // no event tells when an image or an animation pushes an element aside

    Object.defineProperty(window, 'external', {get: () => addMembers({}, EXTERNAL), configurable: true});
}
